/*
 * Scales a store card to the screen when its nib loads and leads a tap out of the application in
 * two steps. handleTap shows a confirmation with the card itself as delegate, and the answer comes
 * back to alertViewClickedButtonAtIndex, which reads the link from cardJson only then. Each step
 * sends its own count hit.
 */
#include "instore/InStoreDeviceTradeCardView.h"

#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/device/Application.h"
#include "platform/net/URLError.h"

#include "platform/foundation/Log.h"

#include <string>
#include <vector>

void InStoreDeviceTradeCardView::awakeFromNib() {
    InStoreCardBase::awakeFromNib();
    uiBaseSize = 320;
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(selfAs<InStoreDeviceTradeCardView>(), &InStoreDeviceTradeCardView::handleTap);
    addGestureRecognizer(tap);
    setFrame(Utils::changeFrameFromScreenPercentage(frame(), uiBaseSize));
    Utils::changeFontSizeFromScreenPercentage(titleLabel.lock(), uiBaseSize);
    Utils::changeFontSizeFromScreenPercentage(subtitleLabel.lock(), uiBaseSize);
    Utils::changeFontSizeFromScreenPercentage(descriptionLabel.lock(), uiBaseSize);
    // The constant is multiplied in place, so a second pass through this method would scale the
    // image width twice.
    if (auto width = imageWidth.lock()) width->setConstant(width->constant() * Utils::uiScreenPercentage(uiBaseSize));
}

void InStoreDeviceTradeCardView::handleTap(ui::TapGestureRecognizer& /*recognizer*/) {
    auto alert = std::make_shared<ui::AlertView>(kAlertTitle, kAlertMessage, selfAs<InStoreDeviceTradeCardView>(),
                                                 "Cancel", std::vector<std::string>{"OK"});
    alert->show();
    WebServiceManager::sharedWebServiceManager().doCountHit("DeviceTradeIn_clicked");
}

void InStoreDeviceTradeCardView::alertViewClickedButtonAtIndex(ui::AlertView& /*alertView*/, long buttonIndex) {
    // Index 1 is "OK", the first button after "Cancel"; with another index the card does nothing
    // and counts nothing.
    if (buttonIndex != 1) return;
    const std::string url = cardJson["linkaway"][0]["url"].str();
    // The link comes from the store's reply: only https (plain http to loopback hosts) opens.
    if (!url.empty() && !net::transportRefusal(url))
        dev::Application::sharedApplication().openURL(url);
    else
        fnd::log("InStoreDeviceTradeCardView: not opening '" + url + "'");
    WebServiceManager::sharedWebServiceManager().doCountHit("DeviceTradeIn_launched");
}

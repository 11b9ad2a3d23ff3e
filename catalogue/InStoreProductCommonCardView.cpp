/*
 * Fills a text card from its dictionary and opens the full text on a tap. setCardDetails writes
 * title and description as plain text, while cardTouched passes the description on with its HTML
 * intact. The subviews are held weakly, so each use locks them first and skips one that is gone.
 */
#include "catalogue/InStoreProductCommonCardView.h"

#include "catalogue/InStoreProductSubPage.h"
#include "catalogue/InStoreProductWebViewController.h"
#include "services/Utils.h"

#include "platform/ui/Image.h"

#include <string_view>
#include <utility>

namespace {

// The icon of each text card; other cards keep the nib's.
constexpr std::pair<std::string_view, const char*> kIcons[] = {
    {"overview", "Product-Icon-Overview-32"},
    {"feature", "Product-Icon-Features-32"},
    {"techSpecs", "Product-Icon-Techspecs-32"},
};

}  // namespace

void InStoreProductCommonCardView::setCardDetails() {
    uiBaseSize = 320;
    setFrame(Utils::changeFrameFromScreenPercentage(frame(), uiBaseSize));

    // A card name that is not a string or matches no entry leaves the icon as it is.
    for (const auto& [name, image] : kIcons)
        if (cardName.isString() && cardName.str() == name)
            if (auto icon = cardIcon.lock()) icon->setImage(ui::Image::named(image));

    if (auto label = cardNameLabel.lock()) {
        label->setText(InStoreProductSubPage::plainText(cardJson["displaytitle"]));
        Utils::changeFontSizeFromScreenPercentage(label, uiBaseSize);
    }
    if (auto label = cardDescriptionLabel.lock()) {
        label->setText(InStoreProductSubPage::plainText(cardJson["displaydescription"]));
        Utils::changeFontSizeFromScreenPercentage(label, uiBaseSize);
    }
}

void InStoreProductCommonCardView::cardTouched() {
    const fnd::Value description = cardJson["displaydescription"];
    // Without a non-empty string there is nothing to read, so the tap does nothing rather than
    // open a blank page.
    if (!description.isString() || description.str().empty()) return;
    auto title = cardNameLabel.lock();
    // Read back from the label, so the header is the plain text already on the card.
    const std::string header = title ? title->text() : "";
    InStoreProductSubPage::push<InStoreProductWebViewController>(
        currentController.lock(), "inStoreWebView", [&](InStoreProductWebViewController& page) {
            page.htmlString = description.str();
            page.header = header;
        });
}

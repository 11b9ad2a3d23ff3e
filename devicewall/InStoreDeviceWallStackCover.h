// The device-wall face card of an explore zone's card stack: the zone's invitation to the device
// wall (title, description, cover image) and a button that asks the backend for the first page of
// the current zone's devices and, on success, opens the device wall in explore mode over the
// in-store root.
//
// Ready from initCard on; a tap makes it wait, and only the reply to its own request ends the wait,
// so the device wall's own page requests leave it alone. Main thread only.
#pragma once

#include "instore/InStoreCardStackBase.h"

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Label.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class InStoreDeviceWallStackCover : public InStoreCardStackBase {
public:
    static constexpr const char* kSuccess = "NOTIFICATION_GETDWITEMS_SUCCESS";
    static constexpr const char* kFailure = "NOTIFICATION_GETDWITEMS_FAIL";
    // Width share of the texts and their height bound.
    static constexpr double kTextShare = 0.9, kTextHeightBound = 200;
    // The delay after which the stack has given the card its final size.
    static constexpr double kSettleDelay = 0.1;

    using InStoreCardStackBase::InStoreCardStackBase;

    void initCard() override;
    void onStartCompare(ui::Button& sender);
    void requestStartCompareSucccess(const fnd::Notification& notification) override;
    void requestStartCompareFailed(const fnd::Notification& notification) override;
    // The loading view over the in-store root's view.
    void startIndicator() override;
    void stopIndicator() override;

    static ui::Rect rectForText(const std::string& text, const ui::FontRef& usingFont, ui::Size boundedBySize);

    bool isWaiting() const { return static_cast<bool>(successObserver_); }

    std::weak_ptr<ui::Label> zoneLabel, descriptionLabel, titlelabel;
    std::weak_ptr<ui::Button> btn;
    std::weak_ptr<ui::View> imageShader;

private:
    void setBusy(bool busy);
    void stopObserving();
    void centreButton();
    bool isOwnReply(const fnd::Notification& notification) const;

    fnd::Value requestToken_;
    fnd::ObserverTokenRef successObserver_, failureObserver_;
};
using InStoreDeviceWallStackCoverRef = std::shared_ptr<InStoreDeviceWallStackCover>;

// The store home's shop-devices card: a tap fetches the customer's account lines (getMtnList)
// under the loading overlay and then presents the device wall over the in-store root with them.
//
// Loaded from the nib "ShopDevicesCard" by the card mapper, which gives it the screen that shows
// it. While its request runs the card takes no further taps; the request's failure removes the
// overlay and lets the card be tapped again. Only a card whose own request runs acts on the
// reply. Main thread only.
#pragma once

#include "instore/InStoreCardBase.h"
#include "services/CustomActivityIndicatorView.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"

#include "platform/foundation/NotificationCenter.h"

#include <memory>

class ShopDevicesCardView : public InStoreCardBase {
public:
    static constexpr const char* kSuccess = "NOTIFICATION_GETMTNLIST_SUCCESS";
    static constexpr const char* kFailure = "NOTIFICATION_GETMTNLIST_FAIL";

    using InStoreCardBase::InStoreCardBase;

    void awakeFromNib() override;
    void setParentViewController(const ui::ViewControllerRef& controller) override { parentViewController = controller; }
    void handleTap(ui::TapGestureRecognizer& recognizer);
    // The account lines arrived: the device wall opens with them.
    void getGtnListSuccess(const fnd::Notification& notification);
    void getGtnListFailed(const fnd::Notification& notification);
    void startIndicator();
    void stopIndicator();

    // The screen whose view the loading overlay covers.
    std::weak_ptr<ui::ViewController> parentViewController;
    CustomActivityIndicatorViewRef activityIndicator;

private:
    // The card's request is running.
    bool busy_ = false;
};

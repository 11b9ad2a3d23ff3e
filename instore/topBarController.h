// The top bar of the in-store tab roots: talk to a specialist and scan and pay, each switched on
// or off by the store configuration's "buttons". The request button greys out, on every bar, once
// a request for a specialist has succeeded anywhere (gSpecialistRequested).
//
// Loaded from the nib "topBarController" and installed by addTopBar into the layout's
// placeholder. Its 1-second check and its observation end with the bar. Main thread only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <memory>

// Set when a request for a specialist has succeeded; never cleared while the process lives.
extern bool gSpecialistRequested;

// The placeholder in each tab root's layout that receives the top bar.
class topBarContainerController : public ui::View {
public:
    using ui::View::View;
    // The container's height.
    std::weak_ptr<ui::LayoutConstraint> height;
};

class topBarController : public ui::View {
public:
    using ui::View::View;
    ~topBarController() override;

    // Scales the bar from the 320-point design, puts it in the container, shows the configured
    // buttons and greys out the request button once a specialist has been requested.
    void addTopBar(const std::shared_ptr<topBarContainerController>& container, const ui::NavigationControllerRef& nav);
    // Both open the request-a-specialist screen over the in-store root.
    void requestSpecialist(ui::Button& sender);
    void pushRequestSpecialist(ui::Button& sender);
    // Opens the barcode scanner over the in-store root.
    void pushScanAndPay(ui::Button& sender);
    void getHelpSuccess(const fnd::Notification& notification);
    // The 1-second check of gSpecialistRequested.
    void checkIfRequested();

    std::weak_ptr<ui::Button> requestSpecialistBtn, scanAndPayBtn;
    std::weak_ptr<ui::LayoutConstraint> requestSpecialistSpaceConstraint, scanPaySpaceConstraint, divWidthConstraint;
    // The navigation controller of the tab root that owns the bar.
    std::weak_ptr<ui::NavigationController> nav;
    float uiBaseSize = 320;
    fnd::TimerRef checkRequestedTimer;

private:
    void presentOverRoot(const char* storyboard, const char* identifier);

    fnd::ObserverTokenRef getHelpObservation_;
};

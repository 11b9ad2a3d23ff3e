// The zone toast: a strip near the bottom of the in-store tab roots that drops open for five
// seconds with the zone's name whenever ranging announces a new zone ("inStoreFoundNewBeacon").
//
// States: closed (height 0) -> opening (0.1 s wait, 0.5 s animation) -> open (5 s) -> closing
// (0.5 s) -> closed. A new announcement in any state cancels the pending close and opens again
// from height 0. Loaded from the nib "InStoreToastNotification"; its observation and timer end
// with it. Main thread only.
#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <memory>

class InStoreToastNotification : public ui::View {
public:
    using ui::View::View;
    ~InStoreToastNotification() override;

    // Scales the strip, closes it and starts listening; nothing shows at creation.
    void initToast();
    void foundNewBeacon();
    // The name of the announced zone, from the stored configuration's "zones".
    void updateLabel();
    void hideToastView();

    std::weak_ptr<ui::Label> zoneLabel;
    // The strip's height: 0 closed, 40 x (screen width / 320) open.
    std::weak_ptr<ui::LayoutConstraint> viewHeight;
    fnd::TimerRef hideTimer;
    // YES until the announcement made at creation has been handled.
    bool firstTimeShowing = true;

private:
    void setHeight(double height);
    void invalidateHideTimer();

    fnd::ObserverTokenRef beaconObservation_;
    // Counts openings, so that only the latest one starts the close.
    unsigned opening_ = 0;
};

class InStoreToastObject {
public:
    // A new container, placed near the bottom of the screen (above the tab bar when
    // `aboveTabBar`), holding a ready toast; the caller adds it to its view.
    static ui::ViewRef createToastView(bool aboveTabBar);
};

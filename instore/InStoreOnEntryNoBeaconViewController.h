// A QA screen that enters a fixed store without beacons and pushes the in-store root on its own
// navigation controller. Outside QA builds it sends nothing. Main thread only.
#pragma once

#include "platform/ui/ViewController.h"
#include "platform/foundation/NotificationCenter.h"

class InStoreOnEntryNoBeaconViewController : public ui::ViewController {
public:
    static constexpr const char* kStoreId = "1712";
    static constexpr const char* kBeaconType = "95";

    void viewDidLoad() override;
    void inStoreViewControllerShow(const fnd::Notification* notification);

private:
    fnd::ObserverTokenRef entryObservation_;
};

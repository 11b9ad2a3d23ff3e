/*
 * Sends a store entry request as the screen loads and waits for the success notification, whose
 * object is handed to the BeaconManager before the in-store root is pushed.
 */
#include "instore/InStoreOnEntryNoBeaconViewController.h"

#include "instore/BeaconManager.h"
#include "services/WebServiceManager.h"

#include "platform/device/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

void InStoreOnEntryNoBeaconViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (!dev::Device::isQABuild()) return;
    std::weak_ptr<InStoreOnEntryNoBeaconViewController> weakSelf = selfAs<InStoreOnEntryNoBeaconViewController>();
    // The observer is registered before the request goes out, so an early answer is not missed. It
    // holds the screen weakly, because the screen itself keeps the token.
    entryObservation_ = fnd::NotificationCenter::defaultCenter().addObserver(
        "NOTIFICATION_ON_ENTRY_SUCCESS", [weakSelf](const fnd::Notification& notification) {
            if (auto self = weakSelf.lock()) self->inStoreViewControllerShow(&notification);
        });
    (void)WebServiceManager::sharedWebServiceManager().onEntry(kStoreId, kBeaconType);
}

void InStoreOnEntryNoBeaconViewController::inStoreViewControllerShow(const fnd::Notification* notification) {
    // A null notification leaves the stored response as it was and still opens the store.
    if (notification) BeaconManager::sharedInstance()->m_storeEntryResponse = notification->object;
    auto storyboard = ui::Storyboard::storyboardWithName("InStore");
    auto root = storyboard ? storyboard->instantiateViewControllerWithIdentifier("instore") : nullptr;
    if (auto navigation = navigationController(); root && navigation) navigation->pushViewController(root, true);
}

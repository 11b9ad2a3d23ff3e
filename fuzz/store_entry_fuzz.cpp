// Store-entry replies: any JSON as the object of "NOTIFICATION_ON_ENTRY_SUCCESS", taken by the
// presence object in front or in the background; then the in-store root it asks for is shown in a
// window and the store home built from the reply, its rows of cards laid out. The visit values
// are the reply's, each stored part is the reply's own dictionary (never a part of an earlier
// visit), and the greeting schedules only the notifications the reply lists.
#include "fuzz/FuzzSupport.h"

#include "instore/BeaconManager.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"
#include "services/InStoreGlobals.h"

#include "platform/device/Application.h"
#include "platform/device/Screen.h"
#include "platform/ui/Window.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <array>
#include <string>

namespace {

constexpr std::array<const char*, 3> kStoredParts{"inStoreStoreInfoResponse", "inStoreConfigResponse", "inStoreCustomerInfo"};
constexpr std::array<const char*, 3> kReplyParts{"store", "config", "customerinfo"};

fnd::UserDefaults& defaults() { return fnd::UserDefaults::standard(); }

ui::WindowRef gWindow;
// The defaults file of a phone on which an earlier visit stored its parts, encoded once.
std::string gEarlierDefaults;

// What user defaults can hold of a reply's part: JSON nulls are left out.
bool sameWithoutNulls(const fnd::Value& stored, const fnd::Value& sent) {
    if (sent.isDictionary()) {
        if (!stored.isDictionary()) return false;
        std::size_t kept = 0;
        for (const auto& [key, item] : sent.entries()) {
            if (item.isNull()) continue;
            ++kept;
            if (!sameWithoutNulls(stored[key], item)) return false;
        }
        return kept == stored.count();
    }
    if (sent.isArray()) {
        if (!stored.isArray()) return false;
        std::size_t i = 0;
        for (const fnd::Value& item : sent.elements()) {
            if (item.isNull()) continue;
            if (!sameWithoutNulls(stored[i++], item)) return false;
        }
        return i == stored.count();
    }
    // Numbers may come back as another kind of number of the same value.
    return stored == sent || (stored.isNumber() && sent.isNumber() && stored.doubleValue() == sent.doubleValue());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    kInStoreServerRoot.set("http://instore.example.com/");
    dev::Screen::mainScreen().setSize(320, 568);
    gWindow = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
    const std::string path = defaults().filePath();
    fuzz::require(fnd::files::createDirectories(path.substr(0, path.rfind('/'))), "the defaults folder can be made");
    fnd::Value earlier = fnd::Value::dictionary();
    for (const char* key : kStoredParts) earlier.set(key, fnd::Value::dictionary({{"earlierVisit", 1}}));
    fuzz::require(fnd::plist::encode(earlier, gEarlierDefaults), "the earlier visit's defaults can be encoded");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    const fnd::Value reply = fnd::json::parse(in.rest());

    // A fresh phone whose defaults hold only the parts an earlier visit stored, written as one file.
    dev::Application& application = dev::Application::sharedApplication();
    application.reset();
    if (flags & 1) application.setApplicationState(dev::ApplicationState::Background);
    fuzz::require(fnd::files::writeAtomically(defaults().filePath(), gEarlierDefaults), "the defaults file can be written");
    fnd::UserDefaults::resetForTests();
    gInStoreStoreId = gInStoreMdn = "";
    gInStoreZones = gInStoreStore = gInStoreCustomerInfo = fnd::Value();
    auto manager = BeaconManager::sharedInstance();
    manager->m_state = BeaconManager::kStateMonitoring;
    manager->m_storeEntryResponse = fnd::Value();
    manager->makingServerRequest = false;

    manager->onEntryStore({"NOTIFICATION_ON_ENTRY_SUCCESS", reply, {}});
    fnd::RunLoop::main().runPending();

    fuzz::require(manager->m_state == BeaconManager::kStateInStore, "the reply puts the visit in the store");
    fuzz::require(defaults().integerForKey("instoreJtkLaunchCount") == 1, "each reply counts one launch");
    fuzz::require(gInStoreStoreId == reply["store"]["storeid"].stringValue() && gInStoreMdn == reply["mdn"].stringValue(),
                  "the visit's store and number are the reply's");
    fnd::UserDefaults::resetForTests();
    for (std::size_t i = 0; i < kStoredParts.size(); ++i) {
        const fnd::Value stored = defaults().objectForKey(kStoredParts[i]);
        const fnd::Value sent = reply[kReplyParts[i]];
        if (sent.isDictionary())
            fuzz::require(sameWithoutNulls(stored, sent), "a dictionary part is stored as the reply sent it");
        else
            fuzz::require(stored.isAbsent(), "a part the reply lacks is no longer stored");
    }
    const std::size_t listed = reply["notifications"].isArray() ? reply["notifications"].count() : 0;
    fuzz::require(application.scheduledLocalNotifications().size() + application.deliveredLocalNotifications().size() <=
                      listed,
                  "only the listed notifications are posted");

    // The root the reply asks for, on screen with its home tab.
    if (std::shared_ptr<InStoreViewController> root = manager->m_isvc) {
        gWindow->setRootViewController(root);
        gWindow->makeKeyAndVisible();
        fnd::RunLoop::main().runPending();
        fnd::Clock::advance(1);   // the home's push and the cards' animations
        gWindow->setRootViewController(nullptr);
    }
    manager->inStoreViewControllerRemove();
    manager->m_storeEntryResponse = fnd::Value();
    fnd::RunLoop::main().runPending();
    return 0;
}

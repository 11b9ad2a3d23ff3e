#include "tools/Demo.h"

#include "tools/Progress.h"

#include "app/MainWebviewViewController.h"
#include "catalogue/InStoreProductDetailViewController.h"
#include "catalogue/ScannerViewController.h"
#include "checkout/CartList.h"
#include "instore/BeaconManager.h"
#include "instore/InStoreCardStackProductView.h"
#include "instore/InStoreExploreZoneViewController.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"
#include "instore/cardStackView.h"

#include "platform/device/LocationManager.h"
#include "platform/ui/BadgeView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace tool {

namespace {

// What the account web application sends once it has started: the system flags that switch
// store beacons on, the splash messages and the data-meter poll times.
const char* const kSystemInitComplete = R"({
  "systemFlagsVO": {"geofencingEnabled": "Y", "dmShortPollTime": "900", "dmLongPollTime": "3600",
                    "dmWidgetRemovalTime": "1209600"},
  "SplashMessages": ["Welcome to MyOrvane"],
  "source_server": "PostPay"
})";

// The barcode on the case of the accessories zone (the EAN-13 4006381333931).
const char* const kCaseBarcode = MYORVANE_DEMO_DATA "/barcode-ean13.png";

// The beacons at the doors, and at the phones with the doors still heard faintly.
const std::vector<StoreBeacon> kAtTheEntrance{{99, 9, -58}};
const std::vector<StoreBeacon> kAtThePhones{{5, 1, -52}, {99, 9, -78}};

bool showsAll(Phone& phone, std::initializer_list<const char*> texts, std::string& why) {
    for (const char* text : texts)
        if (!phone.expect(text, why)) return false;
    return true;
}

// The product page presented over the in-store root (or over the scanner presented there).
std::shared_ptr<InStoreProductDetailViewController> productPage() {
    auto root = gInStoreRootController.lock();
    ui::ViewControllerRef shown = root ? root->presentedViewController() : nullptr;
    while (shown) {
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(shown))
            if (auto page = std::dynamic_pointer_cast<InStoreProductDetailViewController>(nav->topViewController()))
                return page;
        shown = shown->presentedViewController();
    }
    return nullptr;
}

bool rootCoversWebClient() {
    auto root = gInStoreRootController.lock();
    return root && root->parentViewController() && root->view()->frame().y() == 0;
}

// The last command `cmd` the backend received, once it has come.
fnd::Value awaitCommand(Phone& phone, const char* cmd, std::size_t count = 1) {
    phone.waitFor([&] { return phone.store().backend.requests(cmd).size() >= count; });
    return phone.store().backend.requests(cmd).size() >= count ? phone.store().backend.lastCommand(cmd) : fnd::Value();
}

bool opensProductPage(Phone& phone, const char* cmd, const char* key, const char* code, std::size_t count,
                      std::initializer_list<const char*> texts, std::string& why) {
    fnd::Value lookup = awaitCommand(phone, cmd, count);
    if (lookup[key].stringValue() != code) {
        why = std::string("no product lookup with \"") + key + "\" " + code + " reached the backend";
        return false;
    }
    if (!phone.waitFor([] { return productPage() != nullptr; })) {
        why = "the product page did not open";
        return false;
    }
    return showsAll(phone, texts, why);
}

bool closeProductPage(Phone& phone, std::string& why) {
    if (!phone.tap("productPageClose", why)) return false;
    if (!phone.waitFor([] {
            auto root = gInStoreRootController.lock();
            return root && !root->presentedViewController();
        })) {
        why = "the product page is still open";
        return false;
    }
    return true;
}

}  // namespace

DemoVisit::DemoVisit() : phone_(store_) { addSteps(); }

void DemoVisit::step(std::string title, std::function<bool(std::string& why)> play) {
    steps_.push_back({std::move(title), std::move(play)});
}

// One step per thing the customer does or the world does, in the order of the visit. A step
// checks what the screen and the servers show; a screen that is not built yet has no step yet.
void DemoVisit::addSteps() {
    Phone& phone = phone_;
    DemoStore& store = store_;

    step("The phone starts the application; it loads the account web application", [&](std::string& why) {
        return phone.launch(why) && phone.expect("Welcome back, Jordan.", why);
    });

    step("The account web application reports that it has started (task 10020), switching store beacons on",
         [&](std::string& why) {
             if (!phone.bridgeTask(10020, kSystemInitComplete, why)) return false;
             if (!phone.waitFor([&] { return phone.webClient()->splashScreen.expired(); })) {
                 why = "the splash screen is still showing";
                 return false;
             }
             if (!fnd::UserDefaults::standard().boolForKey("geoQrlEnabled")) {
                 why = "the carrier's geofencing switch is still off";
                 return false;
             }
             return true;
         });

    step("The customer allows location access at all times; the phone watches for the store's beacons",
         [&](std::string& why) {
             if (!phone.answerLocation(dev::AuthorizationStatus::AuthorizedAlways, why)) return false;
             auto regions = BeaconManager::sharedInstance()->m_locationManager->monitoredRegions();
             if (std::none_of(regions.begin(), regions.end(),
                              [](auto& r) { return r->identifier == kStoreRegionIdentifier; })) {
                 why = "the store region is not monitored";
                 return false;
             }
             const auto& scripts = phone.webClient()->webview->evaluatedScripts();
             if (std::find(scripts.begin(), scripts.end(), "U.geofencingOptin('Y');") == scripts.end()) {
                 why = "the opt-in was not reported to the account web application";
                 return false;
             }
             return true;
         });

    step("The customer walks in: the beacon at the doors comes in range and the store entry goes out",
         [&](std::string& why) {
             phone.beaconsInRange(kAtTheEntrance);
             fnd::Value entry = awaitCommand(phone, "onEntry");
             if (entry["ap"][0].stringValue() != std::to_string(DemoStore::kStoreId) + "_99") {
                 why = "no store entry for store 2408 at the doors reached the backend";
                 return false;
             }
             return true;
         });

    step("The store is entered: the in-store view slides up over the account web application", [&](std::string& why) {
        if (!phone.waitFor(rootCoversWebClient)) {
            why = "the in-store view does not cover the web client";
            return false;
        }
        return showsAll(phone, {"Home", "Explore", "Find"}, why);
    });

    step("The customer opens the Explore tab", [&](std::string& why) {
        return phone.tap("Explore", why) && showsAll(phone, {"Explore the store", "Start Exploring", "Phones"}, why);
    });

    step("The customer starts exploring; at the doors no zone is near", [&](std::string& why) {
        return phone.tap("Start Exploring", why) && showsAll(phone, {"Look around", "You are between zones"}, why);
    });

    step("The customer walks to the phones: the zone's cards come from the backend", [&](std::string& why) {
        phone.beaconsInRange(kAtThePhones);
        if (awaitCommand(phone, "exploreZone")["zoneId"].stringValue() != "5") {
            why = "the cards of zone 5 were not asked for";
            return false;
        }
        return showsAll(phone, {"YOU ARE IN", "Orvane Nova X", "$649.99"}, why);
    });

    step("The customer swipes the zone's cover away and opens the Nova X", [&](std::string& why) {
        ui::TestDriver d = phone.driver();
        auto stack = d.find<cardStackView>();
        if (!stack || !stack->topCard) {
            why = "the zone shows no cards";
            return false;
        }
        d.swipe(stack->topCard, ui::SwipeLeft);
        if (!phone.waitFor([&] { return stack->topCardIndex() == 1; })) {
            why = "the zone's cover could not be swiped away";
            return false;
        }
        phone.settle();
        auto card = stack->topCard ? stack->topCard->subviews() : std::vector<ui::ViewRef>{};
        auto product = card.empty() ? nullptr : std::dynamic_pointer_cast<InStoreCardStackProductView>(card.front());
        ui::ViewRef details;
        if (product)
            for (const ui::ViewRef& v : product->subviews())
                if (v->accessibilityIdentifier == "viewProductDetails") details = v;
        if (!details || !d.tap(details)) {
            why = "the Nova X card is not in front";
            return false;
        }
        return opensProductPage(phone, "getOptProductDetailsPageInfo", "sku", "NOVA-X-BLK", 1,
                                {"Orvane Nova X Midnight", "$699.99", "$649.99", "Add to Cart"}, why);
    });

    step("The customer puts the Nova X into the cart", [&](std::string& why) {
        if (!phone.tap("Add to Cart", why)) return false;
        if (CartList::getCartQty() != 1) {
            why = "the cart does not hold the Nova X";
            return false;
        }
        if (!phone.waitFor([&] {
                auto badge = phone.driver().find<ui::BadgeView>();
                return badge && badge->badgeText() == "1";
            })) {
            why = "the cart button shows no count of 1";
            return false;
        }
        return true;
    });

    step("The customer closes the page and looks for earbuds on the Find tab", [&](std::string& why) {
        if (!closeProductPage(phone, why) || !phone.tap("Find", why) || !phone.type("buds", why)) return false;
        if (!phone.waitFor([&] { return !store.search.requests("GET", "/typeahead").empty(); })) {
            why = "no suggestions were asked for";
            return false;
        }
        return phone.expect("Orvane Buds", why);
    });

    step("The customer picks the suggestion: the earbuds' page opens", [&](std::string& why) {
        return phone.tap("Orvane Buds", why) &&
               opensProductPage(phone, "getOptProductDetailsPageInfo", "accid", "prod-buds", 2,
                                {"Orvane Buds White", "$129.99"}, why);
    });

    step("The customer closes the page, goes back to Explore and taps Scan & Pay", [&](std::string& why) {
        if (!closeProductPage(phone, why) || !phone.tap("Explore", why) || !phone.tap("Scan & Pay", why)) return false;
        if (!phone.waitFor([] {
                auto root = gInStoreRootController.lock();
                auto nav = root ? std::dynamic_pointer_cast<ui::NavigationController>(root->presentedViewController())
                                : nullptr;
                return nav && std::dynamic_pointer_cast<ScannerViewController>(nav->topViewController());
            })) {
            why = "the scanner did not open";
            return false;
        }
        return true;
    });

    step("The customer holds the barcode of a case before the camera: the case's page opens", [&](std::string& why) {
        return phone.scan(kCaseBarcode, why) &&
               opensProductPage(phone, "getOptProductDetailsPageInfo", "upc", "006381333931", 3,
                                {"Rugged Case for Nova X Black", "$39.99", "Works with"}, why);
    });

    step("The customer closes the page and leaves: the beacons go out of range, the visit report goes out",
         [&](std::string& why) {
        if (!closeProductPage(phone, why)) return false;
        phone.beaconsInRange({});
        fnd::Value report = awaitCommand(phone, "onExit")["data"];
        if (!report["ap"].isArray() || report["ap"].count() < 2) {
            why = "the visit report does not list the beacons seen";
            return false;
        }
        if (report["counter"]["ExploreMode"].intValue() != 2) {
            why = "the visit report does not count both visits of the Explore tab";
            return false;
        }
        if (!phone.waitFor([] { return gInStoreRootController.expired(); })) {
            why = "the in-store view is still showing";
            return false;
        }
        return phone.expect("See you again!", why);
    });

    step("The customer closes the goodbye; the account web application shows again", [&](std::string& why) {
        return phone.pressAlertButton("Ok", why) && phone.expect("Welcome back, Jordan.", why);
    });
}

int DemoVisit::run() {
    Progress progress(phone_, steps_.size());
    std::size_t played = 0;
    for (Step& s : steps_) {
        progress.begin(s.title);
        std::string why;
        const bool ok = s.play(why);
        phone_.settle();
        progress.end(ok, why);
        if (!ok) break;   // later steps build on this one
        ++played;
    }
    const bool passed = played == steps_.size();
    std::printf("demo %s: %zu of %zu steps saw what they expected\n", passed ? "passed" : "failed", played, steps_.size());
    return passed ? 0 : 1;
}

}  // namespace tool

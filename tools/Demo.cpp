/*
 * Plays one customer's visit to a store as an ordered list of steps, from starting the application
 * to closing the goodbye. The constructor fills the list and run() plays it, stopping at the first
 * step that fails, because each step begins on the screen and with the backend state the one
 * before it left. A step acts through the phone by tapping, typing, scanning or moving beacons,
 * then checks the texts on the screen and the commands the backend has logged. Its reason for
 * failing travels back through "why" to the progress report.
 */
#include "tools/Demo.h"

#include "tools/Progress.h"
#include "tools/ScreenPicture.h"

#include "app/MainWebviewViewController.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"
#include "catalogue/InStoreProductDetailViewController.h"
#include "catalogue/ScannerViewController.h"
#include "checkout/CartList.h"
#include "checkout/InStoreCarttProductViewController.h"
#include "checkout/InStoreCheckOutBillingViewController.h"
#include "checkout/InStoreReceiptViewController.h"
#include "checkout/InStoreReviewOrderViewController.h"
#include "devicewall/DeviceWallDeviceCell.h"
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
#include "platform/ui/PickerView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

namespace tool {

namespace {

// A card number of the test kind, which no bank issues.
const char* const kCardNumber = "4242424242424242";

// The barcode on the case of the accessories zone (the EAN-13 4006381333931).
const char* const kCaseBarcode = MYORVANE_DEMO_DATA "/barcode-ean13.png";

// The beacons at the doors, and at the phones with the doors still heard faintly.
const std::vector<StoreBeacon> kAtTheEntrance{{99, 9, -58}};
// The first number is the zone, which the later checks find again as "_99" in the store entry and
// as "5" in the zone request. The last is signal strength: -52 is stronger than -78, so the phones
// win over the doors.
const std::vector<StoreBeacon> kAtThePhones{{5, 1, -52}, {99, 9, -78}};

// Checks the texts in the order given and stops at the first one that does not appear; expect()
// has then put the reason into "why".
bool showsAll(Phone& phone, std::initializer_list<const char*> texts, std::string& why) {
    for (const char* text : texts)
        if (!phone.expect(text, why)) return false;
    return true;
}

// The product page presented over the in-store root (or over the scanner presented there).
std::shared_ptr<InStoreProductDetailViewController> productPage() {
    // The root is held weakly, so lock() gives null once the in-store view is gone, and the
    // function then answers null as well.
    auto root = gInStoreRootController.lock();
    ui::ViewControllerRef shown = root ? root->presentedViewController() : nullptr;
    // Follows the chain of presented screens from the root upwards. A screen that is not a
    // navigation controller, or whose top is something else, is passed over; that is how the page
    // is found when it lies over the scanner.
    while (shown) {
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(shown))
            if (auto page = std::dynamic_pointer_cast<InStoreProductDetailViewController>(nav->topViewController()))
                return page;
        shown = shown->presentedViewController();
    }
    return nullptr;
}

// The view has to be attached to a parent and its top edge has to have reached 0. While it is
// still sliding up, y is not 0 and the answer is false.
bool rootCoversWebClient() {
    auto root = gInStoreRootController.lock();
    return root && root->parentViewController() && root->view()->frame().y() == 0;
}

// The last command `cmd` the backend received, once it has come.
fnd::Value awaitCommand(Phone& phone, const char* cmd, std::size_t count = 1) {
    // The wait may run out, so the count is tested again below to decide the result. It counts
    // requests since the visit began, not since this call.
    phone.waitFor([&] { return phone.store().backend.requests(cmd).size() >= count; });
    // If too few came, an empty value is returned. Callers compare a field of it with what they
    // expect, so a missing command fails in the same place as a wrong one.
    return phone.store().backend.requests(cmd).size() >= count ? phone.store().backend.lastCommand(cmd) : fnd::Value();
}

// Checks a product lookup from request to screen: the command with the right code, then the page,
// then its texts. Three steps use the same command with different keys, so each passes its running
// number: 1 for the sku, 2 for the accessory, 3 for the barcode. Without it, awaitCommand() would
// return at once with an earlier lookup. A new lookup added between them shifts the later numbers.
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

// The screen in front: the last one presented over the window's root, or the top of its stack.
ui::ViewControllerRef frontScreen(Phone& phone) {
    // Before the application has a window there is no screen, and null is returned.
    auto app = phone.app();
    ui::ViewControllerRef screen = app && app->window ? app->window->rootViewController() : nullptr;
    while (screen && screen->presentedViewController()) screen = screen->presentedViewController();
    // Only the last screen of the chain is opened up this way, so a pushed screen is reported
    // instead of the navigation controller that holds it.
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(screen)) return nav->topViewController();
    return screen;
}

// Asks by dynamic cast, so a subclass of Screen counts too, and a null front screen counts as no.
template <class Screen>
bool inFront(Phone& phone) {
    return std::dynamic_pointer_cast<Screen>(frontScreen(phone)) != nullptr;
}

// Waits for the screen of class Screen to come to the front.
template <class Screen>
bool awaitScreen(Phone& phone, const char* what, std::string& why) {
    // The front screen is looked up afresh on every poll, since it changes while the new one is
    // being presented.
    if (phone.waitFor([&] { return inFront<Screen>(phone); })) return true;
    why = std::string(what) + " did not open";
    return false;
}

// The icons of the bars' back and close buttons.
constexpr const char* kBackImage = "Header-Icon-Arrow-Back-White-16-Normal";
// These names go to tap() just as visible texts do elsewhere in the steps.
constexpr const char* kCloseImage = "Header-Icon-Close-Grey-24-Normal";

// Nothing is presented over the in-store view any more.
bool backInStoreView(Phone& phone, std::string& why) {
    // The root itself must still exist: if the whole in-store view has gone, this does not count
    // as being back in it.
    if (phone.waitFor([] {
            auto root = gInStoreRootController.lock();
            return root && !root->presentedViewController();
        }))
        return true;
    why = "a screen is still open over the in-store view";
    return false;
}

// Waits until nothing at all is presented, so if the page was opened over the scanner, the scanner
// has to be gone as well before the next step taps the view underneath.
bool closeProductPage(Phone& phone, std::string& why) {
    return phone.tap("productPageClose", why) && backInStoreView(phone, why);
}

// The device tile showing `name` in the device wall's list.
std::shared_ptr<DeviceWallDeviceCell> deviceTile(Phone& phone, const std::string& name) {
    // The name must match in full. A cell whose label no longer exists is skipped, and null comes
    // back if no tile fits.
    return phone.driver().find<DeviceWallDeviceCell>([&](DeviceWallDeviceCell& cell) {
        auto label = cell.deviceName.lock();
        return label && label->text() == name;
    });
}

}  // namespace

// The phone is built on the store's servers. Only the list of steps is made here; nothing is
// played before run().
DemoVisit::DemoVisit() : phone_(store_) {
    addSteps();
}

// Counts from the beginning of the visit, so a check for exactly 1 also shows that no earlier step
// sent the command.
std::size_t DemoVisit::sent(const char* cmd) const {
    return store_.backend.requests(cmd).size();
}

// Steps are played in the order of these calls. The functions added in addSteps() capture "this",
// so they are valid only as long as this object stays where it is.
void DemoVisit::step(std::string title, std::function<bool(std::string& why)> play) {
    steps_.push_back({std::move(title), std::move(play)});
}

// One step per thing the customer does or the world does, in the order of the visit. A step
// checks what the screen and the servers show; a screen that is not built yet has no step yet.
void DemoVisit::addSteps() {
    // ---- The account web application, and store beacons switched on ----

    step("The phone starts the application; it loads the account web application",
         [this](std::string& why) { return phone_.launch(why) && phone_.expect("Welcome back, Jordan.", why); });

    step("The account page's script reports it is ready and hands over the system flags (tasks 10011 and "
         "10020): the splash screen goes and store beacons are switched on",
         [this](std::string& why) {
             // The splash screen is held weakly by the web client, so the pointer expires when the
             // view is really destroyed, not merely hidden. The client exists by now because the
             // first step launched the application.
             if (!phone_.waitFor([&] { return phone_.webClient()->splashScreen.expired(); })) {
                 why = "the splash screen is still showing";
                 return false;
             }
             if (!phone_.waitFor([] { return fnd::UserDefaults::standard().boolForKey("geoQrlEnabled"); })) {
                 why = "the carrier's geofencing switch is still off";
                 return false;
             }
             return true;
         });

    step("The customer allows location access at all times; the phone watches for the store's beacons",
         [this](std::string& why) {
             if (!phone_.answerLocation(dev::AuthorizationStatus::AuthorizedAlways, why)) return false;
             auto regions = BeaconManager::sharedInstance()->m_locationManager->monitoredRegions();
             // Other regions may be monitored as well; one with the store's identifier is enough.
             if (std::none_of(regions.begin(), regions.end(),
                              [](auto& r) { return r->identifier == kStoreRegionIdentifier; })) {
                 why = "the store region is not monitored";
                 return false;
             }
             // The page shows the opt-in the application reported to it.
             return phone_.expect("In-store offers: on", why);
         });

    // ---- Into the store ----

    step("The customer walks in: the beacon at the doors comes in range and the store entry goes out",
         [this](std::string& why) {
             phone_.beaconsInRange(kAtTheEntrance);
             fnd::Value entry = awaitCommand(phone_, "onEntry");
             // The first entry is the store's number and the zone joined by an underscore, here
             // "2408_99" for the beacon at the doors.
             if (entry["ap"][0].stringValue() != std::to_string(DemoStore::kStoreId) + "_99") {
                 why = "no store entry for store 2408 at the doors reached the backend";
                 return false;
             }
             return true;
         });

    step("The store is entered: its home slides up over the account web application", [this](std::string& why) {
        // Reading the texts waits until the slide is over, as rootCoversWebClient() holds only
        // with the view at the top.
        if (!phone_.waitFor(rootCoversWebClient)) {
            why = "the in-store view does not cover the web client";
            return false;
        }
        return showsAll(phone_,
                        {DemoStore::kWelcome, "Home", "Explore", "Find", "Your store, your way", "Promotions",
                         "Workshops", "Shop devices", "Scan & Pay"},
                        why);
    });

    step("The customer asks for a specialist: the request goes out and the button greys out", [this](std::string& why) {
        // The name is expected before "Request" is tapped and no step types it, so the form has to
        // come up already filled in.
        if (!phone_.tap("Talk to a Specialist", why) || !phone_.expect("Jordan Rivera", why) ||
            !phone_.tap("Request", why))
            return false;
        // The screen sends the name as typed in its one field.
        if (awaitCommand(phone_, "getHelp")["firstName"].stringValue() != "Jordan Rivera") {
            why = "no request for a specialist for Jordan Rivera reached the backend";
            return false;
        }
        if (!backInStoreView(phone_, why)) return false;
        // The form has closed by now, and the button's state is polled as it may change later. The
        // button is looked up on every poll, and not finding it counts as not yet.
        if (!phone_.waitFor([&] {
                auto talk = std::dynamic_pointer_cast<ui::Button>(phone_.driver().findByText("Talk to a Specialist"));
                return talk && !talk->isEnabled();
            })) {
            why = "the request button still takes taps";
            return false;
        }
        return true;
    });

    step("The customer opens the store map: the floor plan shows", [this](std::string& why) {
        if (!phone_.tap("storeMapCard", why)) return false;
        // The floor plan is a web page, and the phone's description of the screen lists such a
        // page by its text, so the check looks for that entry.
        if (!phone_.waitFor([&] { return fnd::text::contains(phone_.screen(), "web page: Orvane Market Street"); })) {
            why = "the floor plan does not show";
            return false;
        }
        return true;
    });

    // ---- The device wall ----

    step("The customer closes the map, taps Shop devices and picks the first line: the store's devices show",
         [this](std::string& why) {
             // The map has to be gone before the home is tapped: "Shop devices" lies in the view
             // underneath.
             if (!phone_.tap(kCloseImage, why) || !backInStoreView(phone_, why) || !phone_.tap("Shop devices", why))
                 return false;
             if (!phone_.waitFor([&] { return sent("getMtnList") == 1; }) || !phone_.expect("Jordan", why)) {
                 why = "the lines of the account do not show";
                 return false;
             }
             if (!phone_.tap("Jordan", why)) return false;
             // The device list depends on the line picked, so the request has to name the number
             // of Jordan's line and not just any.
             if (awaitCommand(phone_, "getDWItems")["mdn"].stringValue() != DemoStore::kMdn) {
                 why = "no device list for Jordan's line was asked for";
                 return false;
             }
             return showsAll(phone_, {"All", "Phones", "Tablets & Wearables", "Orvane Nova X", "Orvane Nova Mini"},
                             why);
         });

    step("The customer compares the Nova X with the Nova Mini", [this](std::string& why) {
        for (const char* name : {"Orvane Nova X", "Orvane Nova Mini"}) {
            // Both the tile and its button can be missing while the list is being built or after
            // it is rebuilt. Either case ends in a null "plus" and the message below.
            auto tile = deviceTile(phone_, name);
            auto plus = tile ? tile->plusButtonLarge.lock() : nullptr;
            if (!plus || !phone_.driver().tap(plus)) {
                why = std::string("the ") + name + " could not be added to the comparison";
                return false;
            }
            // The tray rises over the list with each device; tapping the list lowers it again.
            auto cover = [&] { return phone_.driver().findByAccessibility("closeCompare"); };
            // The tray gets a short wait of its own. If it never rises the loop simply goes on; if
            // it does, it is tapped away and must be gone, so that it does not cover the next
            // tile.
            if (phone_.waitFor([&] { return cover() != nullptr; }, 3) &&
                (!phone_.tap("closeCompare", why) || !phone_.waitFor([&] { return cover() == nullptr; }))) {
                why = "the comparison tray does not go down";
                return false;
            }
        }
        if (!phone_.tap("Compare Devices", why) || !phone_.tap("Compare", why)) return false;
        fnd::Value compared = awaitCommand(phone_, "compareDevices")["devices"];
        // Compared as a whole list: exactly these two products, in the order in which they were
        // added.
        if (compared != fnd::Value::array({"prod-nova-x", "prod-nova-mini"})) {
            why = "the comparison of the two phones was not asked for";
            return false;
        }
        return showsAll(phone_, {"Memory", "Battery"}, why);
    });

    // ---- A workshop ----

    step("The customer closes the device wall and opens Workshops from the home: the workshops on offer show",
         [this](std::string& why) {
             // The first three taps unwind what the device wall steps opened: the comparison, then
             // the wall. Only when nothing is left over the in-store view can the home's workshop
             // card be reached.
             if (!phone_.tap("Close", why) || !phone_.tap(kBackImage, why) || !phone_.tap(kCloseImage, why) ||
                 !backInStoreView(phone_, why) || !phone_.tap("Learn something new", why) ||
                 !phone_.tap("Book a workshop", why))
                 return false;
             if (!phone_.waitFor([&] { return sent("getScheduledWorkshops") == 1; })) {
                 why = "the workshops were not asked for";
                 return false;
             }
             return showsAll(phone_, {"Select a workshop", "Photo basics", "Tablet tips"}, why);
         });

    step("The customer picks Photo basics and asks for its times: the free places show", [this](std::string& why) {
        if (!phone_.tap("Photo basics", why) || !phone_.tap("Schedule", why)) return false;
        // The list of workshops and the times of one of them come through the same command. The
        // second request is awaited, and its flag tells it from the first.
        if (!awaitCommand(phone_, "getScheduledWorkshops", 2)["scheduleListOnly"].boolValue()) {
            why = "the times of Photo basics were not asked for";
            return false;
        }
        return showsAll(phone_, {"Select a time", "6 SLOTS AVAILABLE"}, why);
    });

    step("The customer takes the first time, reviews the booking and submits it", [this](std::string& why) {
        // The times are picked by tag, with 1 for the first. The e-mail address has to show
        // without being typed, which means the form was filled from the account.
        if (!phone_.tapTag(1, why) || !phone_.expect("jordan.rivera@example.com", why) || !phone_.tap("Review", why) ||
            !phone_.tap("Submit", why))
            return false;
        if (!phone_.waitFor([&] { return sent("registerWorkshop") == 1; })) {
            why = "the registration did not reach the backend";
            return false;
        }
        return showsAll(phone_, {"Congratulations", "Photo basics", "Jordan Rivera"}, why);
    });

    // ---- Explore zones ----

    step("The customer closes the booking and opens the Explore tab", [this](std::string& why) {
        return phone_.tap("Done", why) && backInStoreView(phone_, why) && phone_.tap("Explore", why) &&
               showsAll(phone_, {"Explore the store", "Start Exploring", "Phones"}, why);
    });

    // The beacon at the doors is still the only one in range, which is why no zone's cards appear
    // yet.
    step("The customer starts exploring; at the doors no zone is near", [this](std::string& why) {
        return phone_.tap("Start Exploring", why) && showsAll(phone_, {"Look around", "You are between zones"}, why);
    });

    step("The customer walks to the phones: the zone's cards come from the backend", [this](std::string& why) {
        // Replaces the set of beacons in range. The doors stay in it, but faintly, so the request
        // must be for the zone of the phones.
        phone_.beaconsInRange(kAtThePhones);
        if (awaitCommand(phone_, "exploreZone")["zoneId"].stringValue() != "5") {
            why = "the cards of zone 5 were not asked for";
            return false;
        }
        return showsAll(phone_, {"YOU ARE IN", "Orvane Nova X", "$649.99"}, why);
    });

    step("The customer swipes the zone's cover away and opens the Nova X", [this](std::string& why) {
        ui::TestDriver d = phone_.driver();
        auto stack = d.find<cardStackView>();
        // An empty stack has no top card, and there would be nothing to swipe.
        if (!stack || !stack->topCard) {
            why = "the zone shows no cards";
            return false;
        }
        d.swipe(stack->topCard, ui::SwipeLeft);
        // The cover is card 0, so an index of 1 means the swipe was taken and the first product is
        // next.
        if (!phone_.waitFor([&] { return stack->topCardIndex() == 1; })) {
            why = "the zone's cover could not be swiped away";
            return false;
        }
        // topCard is read again below, so the stack is first given time to come to rest with the
        // new card on top.
        phone_.settle();
        // The product view is the first child of the card. No card, an empty card or a child of
        // another class all lead to a null "product", and from there to the message that the Nova
        // X is not in front.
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
        return opensProductPage(phone_, "getOptProductDetailsPageInfo", "sku", "NOVA-X-BLK", 1,
                                {"Orvane Nova X Midnight", "$699.99", "$649.99", "Add to Cart"}, why);
    });

    // ---- The cart and checkout ----

    step("The customer puts the Nova X into the cart", [this](std::string& why) {
        if (!phone_.tap("Add to Cart", why)) return false;
        // The cart's own count is checked right after the tap; the badge is drawn from it and may
        // follow later, so that is awaited.
        if (CartList::getCartQty() != 1) {
            why = "the cart does not hold the Nova X";
            return false;
        }
        if (!phone_.waitFor([&] {
                auto badge = phone_.driver().find<ui::BadgeView>();
                return badge && badge->badgeText() == "1";
            })) {
            why = "the cart button shows no count of 1";
            return false;
        }
        return true;
    });

    step("The customer opens the cart: the Nova X and the total show", [this](std::string& why) {
        return phone_.tap("Go to Cart", why) &&
               awaitScreen<InStoreCarttProductViewController>(phone_, "the cart", why) &&
               showsAll(phone_, {"Cart", "Orvane Nova X Midnight", "Total", "$649.99", "Checkout"}, why);
    });

    step("The customer checks out: the order review shows the tax, the total and the ways to pay",
         [this](std::string& why) {
             if (!phone_.tap("Checkout", why)) return false;
             // The order is a list with one entry per product; the first has to be the Nova X,
             // once.
             fnd::Value order = awaitCommand(phone_, "checkOut")["skuList"];
             if (order[0]["sku"].stringValue() != "NOVA-X-BLK" || order[0]["quantity"].intValue() != 1) {
                 why = "the checkout did not send the Nova X";
                 return false;
             }
             // The total is the price with the tax added: 649.99 + 56.06 = 706.05. The same total
             // is checked again on the review and on the receipt, so a new price or tax has to be
             // changed in all of them.
             if (!showsAll(phone_, {"Taxes", "$56.06", "$706.05", DemoStore::kMdn, "jordan.rivera@example.com"}, why) ||
                 !phone_.tap("Confirm and Pay", why))
                 return false;
             return showsAll(phone_, {"Bill to my account", "Pay with a new card", "Pay with a saved card"}, why);
         });

    step("The customer chooses to pay with a new card and types its details", [this](std::string& why) {
        if (!phone_.tap("Pay with a new card", why)) return false;
        if (!awaitScreen<InStoreCheckOutBillingViewController>(phone_, "the card form", why)) return false;
        // The screen was seen in front a moment ago, so the cast finds the form.
        auto form = std::dynamic_pointer_cast<InStoreCheckOutBillingViewController>(frontScreen(phone_));
        const std::pair<std::weak_ptr<ui::TextField>, const char*> fields[] = {
            {form->creditCardTextField, kCardNumber},
            {form->creditCardVerificationTextField, "737"},
            {form->nameOnCardTextField, "Jordan Rivera"},
            {form->billingAddressTextField, "94105"},
        };
        // The fields are held weakly and locked just before typing. The text that could not be
        // entered is named in the message.
        for (const auto& [field, text] : fields)
            if (!phone_.driver().type(field.lock(), text)) {
                why = std::string("the card form took no \"") + text + "\"";
                return false;
            }
        // August of next year, from the expiry lists.
        const std::pair<const char*, std::weak_ptr<ui::PickerView>> lists[] = {
            {"selectMonth", form->quantityPicketView}, {"selectYear", form->yearPickerView}};
        // Rows count from 0: row 7 of the months is August and row 1 of the years is the one after
        // the current year. Taking next year keeps the card from expiring, whenever the demo is
        // run.
        const long rows[] = {7, 1};
        for (std::size_t i = 0; i < 2; ++i) {
            if (!phone_.tap(lists[i].first, why)) return false;
            auto list = lists[i].second.lock();
            if (!list) {
                why = "the expiry list did not open";
                return false;
            }
            // The spin is made in the list's first and only column used here, number 0. "Done"
            // then closes the list, so the second one can be opened.
            list->simulateSpinToRow(rows[i], 0);
            if (!phone_.tap("Done", why)) return false;
        }
        // Only the month is checked, as the year on the screen depends on the day of the run.
        return showsAll(phone_, {"Aug"}, why);
    });

    step("The customer continues: the order review shows the card", [this](std::string& why) {
        // The review masks the number down to its last four digits. The full number is checked in
        // the next step, in what the backend receives.
        return phone_.tap("Continue", why) &&
               awaitScreen<InStoreReviewOrderViewController>(phone_, "the review", why) &&
               showsAll(phone_, {"xxx xxxx xxxx 4242", "$706.05", "Confirm and Pay"}, why);
    });

    step("The customer confirms and pays: the receipt shows the order", [this](std::string& why) {
        if (!phone_.tap("Confirm and Pay", why)) return false;
        fnd::Value payment = awaitCommand(phone_, "processPayment");
        if (payment["unCardNumber"].stringValue() != kCardNumber) {
            why = "the payment with the new card did not reach the backend";
            return false;
        }
        if (!awaitScreen<InStoreReceiptViewController>(phone_, "the receipt", why) ||
            !showsAll(phone_, {"Thank you for your order", "MS-2408-1001", "$706.05"}, why))
            return false;
        // Checked after the receipt is up, because the cart is to be emptied by a completed
        // payment and not by the attempt.
        if (CartList::getCartQty() != 0) {
            why = "the cart still holds the paid items";
            return false;
        }
        return true;
    });

    step("The customer has the receipt e-mailed and goes back to the zone", [this](std::string& why) {
        if (!phone_.tap("Send", why)) return false;
        if (awaitCommand(phone_, "sendEmail")["emailId"].stringValue() != "jordan.rivera@example.com") {
            why = "the receipt was not e-mailed to the customer";
            return false;
        }
        // The beacons have not changed since the walk to the phones, so going home leads back to
        // the zone screen with its cards.
        return phone_.expect("The receipt has been sent to your email.", why) && phone_.pressAlertButton("OK", why) &&
               phone_.tap("Home", why) && backInStoreView(phone_, why) && phone_.expect("YOU ARE IN", why);
    });

    // ---- Search ----

    step("The customer looks for earbuds on the Find tab", [this](std::string& why) {
        // The text goes into the search field the Find tab brings up. Suggestions come from the
        // search server and not from the backend, so its own log is asked for the request.
        if (!phone_.tap("Find", why) || !phone_.type("buds", why)) return false;
        if (!phone_.waitFor([&] { return !store_.search.requests("GET", "/typeahead").empty(); })) {
            why = "no suggestions were asked for";
            return false;
        }
        return phone_.expect("Orvane Buds", why);
    });

    step("The customer picks the suggestion: the earbuds' page opens", [this](std::string& why) {
        // The suggestion leads to a lookup by accessory id, where the card in the zone used the
        // sku.
        return phone_.tap("Orvane Buds", why) &&
               opensProductPage(phone_, "getOptProductDetailsPageInfo", "accid", "prod-buds", 2,
                                {"Orvane Buds White", "$129.99"}, why);
    });

    // ---- The scanner ----

    step("The customer closes the page, goes back to Explore and taps Scan & Pay", [this](std::string& why) {
        // Closing the page comes first, since the tabs lie in the in-store view underneath it.
        if (!closeProductPage(phone_, why) || !phone_.tap("Explore", why) || !phone_.tap("Scan & Pay", why))
            return false;
        return awaitScreen<ScannerViewController>(phone_, "the scanner", why) &&
               phone_.expect("Place the barcode inside the frame", why);
    });

    step("The customer holds the barcode of a case before the camera: the case's page opens", [this](std::string& why) {
        // The barcode has 13 digits, 4006381333931, but the lookup sends 12: the leading 4 is
        // dropped, which leaves 006381333931.
        return phone_.scan(kCaseBarcode, why) &&
               opensProductPage(phone_, "getOptProductDetailsPageInfo", "upc", "006381333931", 3,
                                {"Rugged Case for Nova X Black", "$39.99", "Works with"}, why);
    });

    // ---- Out of the store ----

    step("The customer closes the page and leaves: the beacons go out of range, the visit report goes out",
         [this](std::string& why) {
             if (!closeProductPage(phone_, why)) return false;
             // An empty list puts every beacon out of range, and that is what ends the visit.
             phone_.beaconsInRange({});
             fnd::Value report = awaitCommand(phone_, "onExit")["data"];
             // At least two beacons must be listed, as the customer was heard both at the doors
             // and at the phones.
             if (!report["ap"].isArray() || report["ap"].count() < 2) {
                 why = "the visit report does not list the beacons seen";
                 return false;
             }
             const fnd::Value counter = report["counter"];
             // These numbers follow from the steps above: the Explore tab is tapped twice, once
             // after the workshop and once before scanning, while the device wall and the
             // workshops are opened once each. A step added in between that uses one of them
             // changes the count expected here.
             if (counter["ExploreMode"].intValue() != 2 || counter["shopDevices"].intValue() != 1 ||
                 counter["workshop"].intValue() != 1) {
                 why = "the visit report does not count what the customer used";
                 return false;
             }
             // The root is held weakly, so an expired pointer means the in-store view was
             // destroyed and not just moved away.
             if (!phone_.waitFor([] { return gInStoreRootController.expired(); })) {
                 why = "the in-store view is still showing";
                 return false;
             }
             return phone_.expect("See you again!", why);
         });

    step("The customer closes the goodbye; the account web application shows again", [this](std::string& why) {
        // This alert's button reads "Ok", unlike the "OK" of the receipt's alert.
        return phone_.pressAlertButton("Ok", why) && phone_.expect("Welcome back, Jordan.", why);
    });
}

// Plays the steps in order and returns 0 if the demo passed and 1 if not. The pictures are
// optional: "shots" may be null, and then no pictures count against the result.
int DemoVisit::run(Shots* shots) {
    ShotsOfPhone drawn(shots, phone_);
    Progress progress(phone_, steps_.size(), shots);
    std::size_t played = 0;
    for (Step& s : steps_) {
        progress.begin(s.title);
        std::string why;
        // The step runs first and the signal is looked at afterwards, so a step during which a
        // stop was requested counts as failed even if its checks held.
        const bool ok = s.play(why) && !stopRequested();
        // Replaces whatever reason the step gave, since an interrupted wait says nothing about the
        // application.
        if (stopRequested()) why = "stopped by a signal";
        progress.end(ok, why);
        if (!ok) break;   // later steps build on this one
        ++played;
    }
    // All steps must have been played, and no picture may have failed. The second condition can
    // fail the demo even when the line below counts every step as seen.
    const bool passed = played == steps_.size() && (!shots || shots->failures() == 0);
    std::printf("demo %s: %zu of %zu steps saw what they expected\n", passed ? "passed" : "failed", played,
                steps_.size());
    return passed ? 0 : 1;
}

}  // namespace tool

// The in-store mode inside the running application: the root laid over the web client and taken
// away at the exit (the shell's held alert then showing), the opt-in reports to the account web
// application, the carrier's switch, and the visit across the background and a store notification.
#include "tests/app/ShellTest.h"
#include "tests/instore/PresenceTest.h"

#include "app/AlertPopupHandler.h"
#include "app/BaseViewController.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"

#include "platform/device/Screen.h"
#include "platform/ui/AlertView.h"

#include <algorithm>
#include <functional>

namespace {

using instoretest::entryReply;
using instoretest::storeBeacon;

// Drives the whole application through a store visit, with simulated beacons and location
// permission and a local server answering for the store. start() launches and switches presence
// on, receiveEntry() brings a beacon into range and waits for the entry reply, and settle() runs
// the work that reply queued, which is where the root gets laid. Taking the beacons out of range
// ends the visit. Replies and stored defaults must be in place before the step that reads them.
// Results are read from the base controller's children, the web client's bottom constraint and
// scripts, and the posted overlay status.
constexpr const char* kShowRoot = R"({"launchapp": "true", "shownotification": "true"})";

class VisitTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        shelltest::withoutNotificationSettings();
        // The location and beacon simulators are shared objects that outlast a test, so each test
        // starts them afresh.
        dev::LocationServices::reset();
        dev::BeaconSource::shared().reset();
        kInStoreServerRoot.set(backend.baseUrl());
        // The default entry reply asks for the root. A test that needs another one replaces it
        // before the beacon comes into range.
        backend.reply("onEntry", entryReply("1712", kShowRoot));
    }
    void TearDown() override {
        // Deals with the manager's requests while the backend they go to is still running; the
        // base fixture is torn down last.
        if (auto manager = BeaconManager::sharedInstance()) Utils::clearServerCalls(manager->serverRequests);
        dev::BeaconSource::shared().reset();
        backend.stop();
        ShellTest::TearDown();
    }

    // The application running with its page on screen; with `presence`, the carrier's switch on
    // and location allowed at all times.
    void start(bool presence = true) {
        launch();
        waitForPage();
        manager = BeaconManager::sharedInstance();
        // The opt-in and first-launch tests stop here, because they deliver the flags and the
        // permission themselves, in an order that matters.
        if (!presence) return;
        manager->systemInitComplete(fnd::Value::dictionary({{"geofencingEnabled", "Y"}}));
        settle();
        // The permission is answered only after the carrier's flags have been handled. The opt-in
        // table below shows that the two orders do not have the same effect.
        dev::LocationServices::answerAuthorizationRequest(dev::AuthorizationStatus::AuthorizedAlways);
        settle();
    }
    // The store's reply has arrived; the root's attaching, dispatched on its arrival, has not run.
    void receiveEntry() {
        // The beacon has to be in range, and that change handled, before a ranging pass can report
        // it; the pass then leads to the entry request.
        dev::BeaconSource::shared().setBeaconsInRange({storeBeacon(1712, 5, 1, -60)});
        settle();
        dev::BeaconSource::shared().deliverRangingPass();
        waitForNotification("NOTIFICATION_ON_ENTRY_SUCCESS");
    }
    void enterStore() {
        receiveEntry();
        settle();
    }
    // Returns a list rather than the first match so that a root laid twice shows up as a size of
    // 2.
    std::vector<std::shared_ptr<InStoreViewController>> roots() const {
        std::vector<std::shared_ptr<InStoreViewController>> out;
        for (const auto& child : appDelegate->baseViewController->childViewControllers())
            if (auto root = std::dynamic_pointer_cast<InStoreViewController>(child)) out.push_back(root);
        return out;
    }
    // 0 means the web client reaches the bottom of its space; 44 means room is left for the
    // minimised title bar.
    double bottomInset() const {
        return appDelegate->baseViewController->mainWebviewViewControllerBottomConstraint.lock()->constant();
    }
    std::vector<std::string> optInScripts() const {
        std::vector<std::string> out;
        // rfind with position 0 matches only at the start of the string, so this keeps the opt-in
        // calls, in the order they ran, and skips every other script.
        for (const auto& script : client()->webview->evaluatedScripts())
            if (script.rfind("U.geofencingOptin(", 0) == 0) out.push_back(script);
        return out;
    }
    // -1 stands for no post at all, which keeps it apart from a posted 0 (no visit) and 1 (visit
    // under way).
    long lastOverlayStatus() const {
        auto posts = postedNotifications(kOverlayStatusNotification);
        return posts.empty() ? -1 : posts.back().object.integerValue();
    }

    testsupport::InStoreBackend backend;
    std::shared_ptr<BeaconManager> manager;
};

TEST_F(VisitTest, RootCoversTheWebClientOnceAndLeavesWithTheVisit) {
    start();
    receiveEntry();
    // More showings in the same turn lay the same root once.
    manager->inStoreViewControllerShow(nullptr);
    // Together with the showing queued by the entry reply, several requests are now waiting before
    // settle() runs any of them.
    manager->inStoreViewControllerShow(nullptr);
    settle();

    ASSERT_EQ(roots().size(), 1u);
    auto root = roots().front();
    EXPECT_EQ(root, manager->m_isvc);
    EXPECT_EQ(gInStoreRootController.lock(), root);
    EXPECT_EQ(root->view()->superview(), appDelegate->baseViewController->view());
    EXPECT_EQ(bottomInset(), 44) << "the web client ends above the minimised title bar";
    EXPECT_TRUE(appDelegate->geoFencingDisplaying);
    advance(1);
    EXPECT_EQ(root->view()->frame().y(), 0);

    // An in-store modal closes with the root.
    root->presentViewController(std::make_shared<ui::ViewController>(), false);
    // A modal presented from the root appears on the window's root controller. Checking that it is
    // there first gives the later check, that it has gone, something to prove.
    ASSERT_TRUE(appDelegate->window->rootViewController()->presentedViewController());
    dev::BeaconSource::shared().takeAllOutOfRange();
    settle();

    EXPECT_TRUE(roots().empty());
    EXPECT_FALSE(manager->m_isvc);
    EXPECT_FALSE(gInStoreRootController.lock());
    EXPECT_EQ(bottomInset(), 0);
    EXPECT_FALSE(appDelegate->window->rootViewController()->presentedViewController());
    // Checks the laid-out height as well as the constraint: the web client has the full screen
    // back apart from 20 points.
    EXPECT_EQ(client()->webview->frame().height(), dev::Screen::mainScreen().bounds().height - 20);
    EXPECT_EQ(lastOverlayStatus(), 0) << "the shell stops holding its alerts back";
    EXPECT_FALSE(appDelegate->geoFencingDisplaying);
    EXPECT_EQ(ui::AlertView::topAlertView()->title(), "See you again!");
}

TEST_F(VisitTest, AReloadAlertHeldDuringTheVisitShowsBesideTheGoodbye) {
    start();
    enterStore();
    ASSERT_EQ(roots().size(), 1u);
    // The account page never reports itself ready: its load times out under the root.
    advance(60);
    auto alerts = AlertPopupHandler::sharedHandler();
    // The timed-out load is remembered as a held alert instead of being shown over the visit; the
    // exit then releases it and clears the mark.
    EXPECT_TRUE(alerts->reloadAlertSupressed);
    EXPECT_FALSE(alerts->reloadAlertShowing());

    dev::BeaconSource::shared().takeAllOutOfRange();
    settle();
    ASSERT_TRUE(ui::AlertView::topAlertView());
    EXPECT_EQ(ui::AlertView::topAlertView()->title(), "See you again!");
    // The goodbye is the top alert, so the reload alert has to be asked for through its handler.
    EXPECT_TRUE(alerts->reloadAlertShowing()) << "the customer has a way out of the splash screen";
    EXPECT_FALSE(alerts->reloadAlertSupressed);
}

TEST_F(VisitTest, WithoutLaunchAppTheWebClientStaysUncovered) {
    backend.reply("onEntry", entryReply("1712", R"({"launchapp": false})"));
    start();
    enterStore();
    EXPECT_TRUE(roots().empty());
    EXPECT_EQ(bottomInset(), 0);
    // The visit is reported to the shell even though no root covers the web client.
    EXPECT_EQ(lastOverlayStatus(), 1);
    dev::BeaconSource::shared().takeAllOutOfRange();
    settle();
    EXPECT_FALSE(appDelegate->geoFencingDisplaying);
}

TEST_F(VisitTest, ExitBeforeTheRootIsLaidLeavesNoRoot) {
    start();
    receiveEntry();
    // Ends the showing between the reply and the queued attaching. When settle() runs that work,
    // it must not lay a root for a visit that is already over.
    manager->inStoreViewControllerRemove();
    settle();
    EXPECT_TRUE(roots().empty());
    EXPECT_FALSE(gInStoreRootController.lock());
}

TEST_F(VisitTest, CarrierSwitchOffEndsPresence) {
    start();
    enterStore();
    ASSERT_EQ(roots().size(), 1u);
    // The switch goes off in the middle of a visit, so it has to undo everything: the state, both
    // kinds of region, the root and the stored carrier setting.
    manager->systemInitComplete(fnd::Value::dictionary({{"geofencingEnabled", "N"}}));
    settle();
    EXPECT_EQ(manager->m_state, BeaconManager::kStateOutside);
    EXPECT_TRUE(manager->m_locationManager->monitoredRegions().empty());
    EXPECT_TRUE(manager->m_locationManager->rangedRegions().empty());
    EXPECT_TRUE(roots().empty());
    EXPECT_FALSE(fnd::UserDefaults::standard().boolForKey("geoQrlEnabled"));
}

TEST_F(VisitTest, FirstLaunchMonitorsNothingUntilTheCarrierSwitchesOn) {
    start(false);
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    EXPECT_TRUE(defaults.boolForKey("geoUserEnabled"));
    EXPECT_FALSE(defaults.boolForKey("geoQrlEnabled"));
    EXPECT_TRUE(manager->m_locationManager->monitoredRegions().empty());
    manager->systemInitComplete(fnd::Value::dictionary({{"geofencingEnabled", "Y"}}));
    // There is no settle() in between, so the region must be registered within the call itself.
    // The customer's own switch is already on by default and only the carrier's was holding it
    // back.
    ASSERT_EQ(manager->m_locationManager->monitoredRegions().size(), 1u);
    EXPECT_EQ(manager->m_locationManager->monitoredRegions()[0]->identifier, "QRLStore");
}

// One sequence of events and the reports it must cause. The steps run in order, each followed by
// settle(), and `scripts` is the complete expected list, so an empty one asserts that nothing was
// reported.
struct OptInCase {
    const char* name;
    std::function<void()> beforeLaunch;
    std::vector<std::function<void(BeaconManager&)>> steps;
    std::vector<std::string> scripts;
    const char* stored;   // "geofencingStatus" at the end; null: none
};

// GoogleTest finds this by its name and signature and prints the row's name instead of its raw
// bytes.
void PrintTo(const OptInCase& c, std::ostream* os) { *os << c.name; }

void flags(BeaconManager& m, const char* geofencing) {
    m.systemInitComplete(fnd::Value::dictionary({{"geofencingEnabled", geofencing}}));
}
void authorise(dev::AuthorizationStatus status) { dev::LocationServices::setAuthorizationStatus(status); }

// A report goes out when the answer differs from the stored one. Denied and Restricted both count
// as 'N', so the second finds "N" already stored and adds no script. Permission that changes
// before any carrier flag has arrived is not reported, and flags without "geofencingEnabled" do
// not count as having arrived.
const OptInCase kOptIns[] = {
    {"allowed after the flags",
     nullptr,
     {[](BeaconManager& m) { flags(m, "Y"); }, [](BeaconManager&) { authorise(dev::AuthorizationStatus::AuthorizedAlways); }},
     {"U.geofencingOptin('Y');"},
     "Y"},
    {"allowed before the flags is not reported",
     nullptr,
     {[](BeaconManager&) { authorise(dev::AuthorizationStatus::AuthorizedAlways); }, [](BeaconManager& m) { flags(m, "Y"); }},
     {},
     nullptr},
    {"denied twice reports once",
     nullptr,
     {[](BeaconManager& m) { flags(m, "N"); }, [](BeaconManager&) { authorise(dev::AuthorizationStatus::Denied); },
      [](BeaconManager&) { authorise(dev::AuthorizationStatus::Restricted); }},
     {"U.geofencingOptin('N');"},
     "N"},
    {"flags report a switch that changed since",
     [] {
         // Leaves the defaults as if 'Y' had been reported and the customer had then switched off.
         // The carrier's "Y" cannot outweigh that, so the answer is now 'N' and differs from the
         // stored one.
         fnd::UserDefaults& d = fnd::UserDefaults::standard();
         d.setBool("geoUserEnabled", false);
         d.setBool("geoQrlEnabled", true);
         d.setObject("geofencingStatus", "Y");
     },
     {[](BeaconManager& m) { flags(m, "Y"); }},
     {"U.geofencingOptin('N');"},
     "N"},
    {"flags without the switch change nothing",
     nullptr,
     {[](BeaconManager& m) { m.systemInitComplete(fnd::Value::dictionary({{"dmShortPollTime", "120"}})); },
      [](BeaconManager&) { authorise(dev::AuthorizationStatus::Denied); }},
     {},
     nullptr},
};

class OptIn : public VisitTest, public ::testing::WithParamInterface<OptInCase> {};

TEST_P(OptIn, ReportsToTheWebApplication) {
    const OptInCase& c = GetParam();
    if (c.beforeLaunch) c.beforeLaunch();
    // Launches without presence, so the steps are the only source of flags and permission.
    start(false);
    for (const auto& step : c.steps) {
        step(*manager);
        settle();
    }
    EXPECT_EQ(optInScripts(), c.scripts);
    fnd::Value stored = fnd::UserDefaults::standard().stringForKey("geofencingStatus");
    if (c.stored) EXPECT_EQ(stored, fnd::Value(c.stored));
    else EXPECT_FALSE(stored);
}

INSTANTIATE_TEST_SUITE_P(Steps, OptIn, ::testing::ValuesIn(kOptIns), instoretest::caseName<OptInCase>);

TEST_F(VisitTest, AVisitEnteredInTheBackgroundShowsWhenTheCustomerOpensItsNotification) {
    backend.reply("onEntry", entryReply("1712", kShowRoot, R"("notifications": [{"type": ["welcome"], "text": "Hi"}],)"));
    start();
    // The application must already be in the background when the beacon is met; the visit then
    // announces itself with a local notification instead of the root.
    application().enterBackground();
    enterStore();
    EXPECT_TRUE(roots().empty()) << "nobody is looking";
    auto delivered = application().deliveredLocalNotifications();
    ASSERT_EQ(delivered.size(), 1u);

    application().openLocalNotification(delivered[0]);
    settle();
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("launchedFromNotification"), fnd::Value("true"));
    // Opening the notification only records how the application was launched; the root is expected
    // once the application is active again.
    application().becomeActive();
    settle();
    EXPECT_EQ(roots().size(), 1u);

    // Back in front after the visit ended, there is nothing to show.
    application().enterBackground();
    dev::BeaconSource::shared().takeAllOutOfRange();
    settle();
    application().enterForeground();
    settle();
    EXPECT_TRUE(roots().empty());
}

}  // namespace

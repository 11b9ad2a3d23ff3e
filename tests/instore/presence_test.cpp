// Store presence driven by a scripted radio and the loopback backend: the first entry and the visit
// it keeps, zones announced, the beacon choice, a store change, the ranging pause, failed entries
// and the exit, with the region entry's background time.
#include "tests/instore/PresenceTest.h"

#include "app/MyOrvaneHybridClientAppDelegate.h"
#include "instore/InStoreVisit.h"

#include "platform/ui/AlertView.h"

namespace {

using instoretest::entryReply;
using instoretest::PresenceTest;
using instoretest::storeBeacon;
using testsupport::Reply;

// The arguments of storeBeacon are store, zone type, beacon id and signal level, as the request
// and the log entry below show. The state is checked once while the request is on its way and
// again after the reply.
TEST_F(PresenceTest, FirstEntryAsksForTheStoreAndKeepsTheVisit) {
    enter({storeBeacon(1712, 5, 1, -60)});
    EXPECT_EQ(manager->m_state, BeaconManager::kStateEntering);
    EXPECT_TRUE(manager->makingServerRequest);
    // This pass comes while the request is unanswered. It must neither send another request nor
    // add to the beacon log.
    pass({storeBeacon(1712, 5, 1, -61)});
    awaitEntry();

    ASSERT_EQ(entryRequests(), 1u) << "no second request while the first is on its way";
    // The access point is written as store and zone type joined by an underscore; the beacon id is
    // not part of it.
    EXPECT_EQ(backend.lastCommand("onEntry")["ap"], fnd::Value::array({"1712_5"}));
    EXPECT_EQ(manager->m_state, BeaconManager::kStateInStore);
    EXPECT_FALSE(manager->makingServerRequest);
    EXPECT_EQ(gInStoreStoreId, "1712");
    EXPECT_EQ(gInStoreMdn, "5550001111");
    EXPECT_EQ(gInStoreCustomerInfo["firstname"], fnd::Value("Ann"));
    EXPECT_EQ(gInStoreStore["storename"], fnd::Value("Main Street"));
    EXPECT_EQ(gInStoreZones.count(), 2u);
    EXPECT_EQ(defaults().integerForKey("lastStoreId"), 1712);
    EXPECT_EQ(defaults().integerForKey("instoreJtkLaunchCount"), 1);
    EXPECT_EQ(defaults().dictionaryForKey("inStoreConfigResponse")["zones"][1]["name"], fnd::Value("Tablets"));
    EXPECT_EQ(defaults().dictionaryForKey("inStoreCustomerInfo")["emailid"], fnd::Value("ann@example.com"));
    // The reply's null is left out of what is stored, and the rest is kept.
    fnd::Value storedStore = defaults().dictionaryForKey("inStoreStoreInfoResponse");
    EXPECT_EQ(storedStore["storeid"], fnd::Value("1712"));
    EXPECT_FALSE(storedStore.contains("city"));
    EXPECT_FALSE(defaults().objectForKey("inStoreNotificationType"));

    EXPECT_EQ(announced(), std::vector<long>{5});
    EXPECT_EQ(gInStoreBeaconType, 5);
    fnd::Value log = defaults().arrayForKey("beaconLog");
    // Two passes saw beacon 1, but only the first one announced it, so there is a single entry and
    // its level is -60, not the later -61.
    ASSERT_EQ(log.count(), 1u);
    EXPECT_EQ(log[0]["beaconid"], fnd::Value(1));
    EXPECT_EQ(log[0]["beacontype"], fnd::Value(5));
    EXPECT_EQ(log[0]["level"], fnd::Value(-60));
    // The log keeps milliseconds, while the clock counts seconds.
    EXPECT_EQ(log[0]["ts"].longLongValue(), static_cast<long long>(fnd::Clock::now() * 1000));
}

TEST_F(PresenceTest, ZonesAreAnnouncedThroughTheVisitAndRangingPausesAfterEach) {
    enter({storeBeacon(1712, 5, 1, -60)});
    awaitEntry();
    EXPECT_FALSE(ranging()) << "paused after the announcement";
    // Together with the next step this makes exactly 5 s, which pins the length of the pause from
    // both sides.
    advance(4.9);
    EXPECT_FALSE(ranging());
    advance(0.1);
    ASSERT_TRUE(ranging());

    // With the reply held, beacons of a zone the store does not list end the pass, even when a
    // listed one follows.
    pass({storeBeacon(1712, 9, 3, -50), storeBeacon(1712, 7, 3, -70)});
    // The nearer beacon now has the same zone type as the one after it and differs in its id, so
    // the zone type alone does not decide whether a beacon is listed.
    pass({storeBeacon(1712, 7, 9, -50), storeBeacon(1712, 7, 3, -70)});
    EXPECT_EQ(announced(), std::vector<long>{5});

    pass({storeBeacon(1712, 7, 3, -55)});
    EXPECT_EQ(announced(), (std::vector<long>{5, 7}));
    EXPECT_EQ(gInStoreBeaconType, 7);
    EXPECT_EQ(defaults().arrayForKey("beaconLog").count(), 2u);
    // The announcement of zone 7 has paused ranging again, so the pause must run out before
    // another pass can tell anything.
    advance(5);
    // The same beacon again is not new.
    pass({storeBeacon(1712, 7, 3, -40)});
    EXPECT_EQ(announced().size(), 2u);
    EXPECT_EQ(entryRequests(), 1u) << "the held visit of the same store is resumed, not asked again";
}

// One pass and what it leaves behind. A lastBeacon of -1 means that no beacon was kept as the last
// one.
struct ChoiceCase {
    const char* name;
    std::vector<dev::Beacon> beacons;
    bool announced;
    int lastBeacon;   // after the pass
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

// Each case is the first pass of a fresh region entry (no reply held yet).
const ChoiceCase kChoices[] = {
    {"single", {storeBeacon(1712, 5, 1, -80)}, true, 1},
    {"3 dB nearer is not enough", {storeBeacon(1712, 5, 1, -60), storeBeacon(1712, 5, 2, -63)}, false, -1},
    {"4 dB nearer", {storeBeacon(1712, 5, 1, -60), storeBeacon(1712, 5, 2, -64)}, true, 1},
    {"unmeasured is skipped", {storeBeacon(1712, 5, 1, 0), storeBeacon(1712, 7, 3, -70)}, false, -1},
    {"zone type 0", {storeBeacon(1712, 0, 4, -60)}, false, 4},
};

class BeaconChoice : public PresenceTest, public ::testing::WithParamInterface<ChoiceCase> {};

// The nearest beacon must lead the next by more than 3 dB to be announced: -60 against -63 leads
// by 3 and fails, -60 against -64 leads by 4 and passes. Zone type 0 is remembered as the last
// beacon but not announced, so lastBeacon and announced have to be checked separately.
TEST_P(BeaconChoice, NewBeaconRule) {
    const ChoiceCase& c = GetParam();
    enter(c.beacons);
    EXPECT_EQ(announced().size(), c.announced ? 1u : 0u);
    EXPECT_EQ(manager->m_lastBeacon, c.lastBeacon);
    EXPECT_EQ(ranging(), !c.announced) << "only an announcement pauses ranging";
    EXPECT_EQ(defaults().arrayForKey("beaconLog").count(), c.announced ? 1u : 0u);
    // Holds also for the cases whose last beacon stays at -1: being too close to another beacon
    // prevents the announcement, not the request for the store.
    EXPECT_TRUE(manager->makingServerRequest) << "a chosen beacon asks for the store, new or not";
}

// A level of 0 stands for a beacon that was not measured. With one measured beacon beside it a
// request is still sent, as the choice cases show; with none, the manager stays inside the region
// and asks nothing, even after an empty pass.
TEST_F(PresenceTest, UnmeasuredBeaconsChooseNothing) {
    enter({storeBeacon(1712, 5, 1, 0), storeBeacon(1712, 5, 2, 0)});
    settle();
    EXPECT_FALSE(manager->makingServerRequest);
    EXPECT_EQ(manager->m_state, BeaconManager::kStateInside);
    pass({});
    EXPECT_EQ(entryRequests(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Passes, BeaconChoice, ::testing::ValuesIn(kChoices), instoretest::caseName<ChoiceCase>);

TEST_F(PresenceTest, AnotherStoresBeaconEndsTheVisitAndEntersThatStoreWithItsZones) {
    enter({storeBeacon(1712, 5, 1, -60)});
    awaitEntry();
    // The first announcement paused ranging, so without this wait the beacons of the other store
    // would not be looked at.
    advance(5);
    // The new store's reply lists one zone, type 6 with beacon 8. It replaces the default reply
    // before the pass that triggers the second request.
    backend.reply("onEntry", entryReply("1800", R"({"launchapp": "false"})", "",
                                        R"([{"type": "6", "name": "Audio", "beaconids": ["8"]}])"));

    // The nearer beacon leads by 30 dB, so the choice is clear, and its zone type 0 means that it
    // selects the store without announcing a zone.
    pass({storeBeacon(1800, 0, 4, -60), storeBeacon(1800, 0, 5, -90)});
    ASSERT_TRUE(runUntil([&] { return backend.requests("onExit").size() == 1; }));
    EXPECT_EQ(backend.lastCommand("onExit")["storeId"], fnd::Value("1712"));
    EXPECT_FALSE(ui::AlertView::topAlertView()) << "a store change says no goodbye";
    awaitEntry();
    ASSERT_EQ(entryRequests(), 2u) << "one request for the new store";
    EXPECT_EQ(backend.lastCommand("onEntry")["ap"], fnd::Value::array({"1800_0"}));
    EXPECT_EQ(gInStoreStoreId, "1800");
    EXPECT_EQ(defaults().integerForKey("lastStoreId"), 1800);

    // A beacon of zone type 0 chose the new store, and ranging still follows its zones.
    ASSERT_TRUE(ranging());
    // No wait is needed before this pass, because nothing was announced for the new store and
    // ranging was never paused. The announcement proves that the zones of store 1800 have replaced
    // those of 1712.
    pass({storeBeacon(1800, 6, 8, -50)});
    EXPECT_EQ(announced(), (std::vector<long>{5, 6}));
}

// The stored id, 1800, differs from the store of the beacon, which would otherwise look like a
// change of store. Just after a region entry it must not cause an exit report for the old one.
TEST_F(PresenceTest, TheFirstPassAfterARegionEntryIsNeverAStoreChange) {
    defaults().setObject("lastStoreId", 1800);
    enter({storeBeacon(1712, 5, 1, -60)});
    awaitEntry();
    EXPECT_EQ(backend.requests("onExit").size(), 0u);
    EXPECT_EQ(entryRequests(), 1u);
}

TEST_F(PresenceTest, AHeldVisitOfTheSameStoreIsResumedWithoutAsking) {
    enter({storeBeacon(1712, 5, 1, -60)});
    awaitEntry();
    // Location switched off and on again keeps the visit's reply.
    dev::LocationServices::setAuthorizationStatus(dev::AuthorizationStatus::Denied);
    // Each change of authorization is left to settle, so that the manager goes through the outside
    // state and back instead of seeing only the final value.
    settle();
    EXPECT_EQ(manager->m_state, BeaconManager::kStateOutside);
    dev::LocationServices::setAuthorizationStatus(dev::AuthorizationStatus::AuthorizedAlways);
    settle();
    ASSERT_EQ(manager->m_state, BeaconManager::kStateInside);
    // The first entry may have posted already, so the check counts only what the resumed visit
    // adds.
    const std::size_t overlayPostsBefore = postedNotifications(kOverlayStatusNotification).size();
    pass({storeBeacon(1712, 7, 3, -60)});
    EXPECT_EQ(manager->m_state, BeaconManager::kStateInStore);
    EXPECT_EQ(postedNotifications(kOverlayStatusNotification).size(), overlayPostsBefore + 1);
    // Lets queued work run before counting, so that a request started by the pass would not be
    // missed.
    settle();
    EXPECT_EQ(entryRequests(), 1u);
}

// during runs inside the 5 s pause; resumes says whether ranging is on again when the pause is
// over.
struct PauseCase {
    const char* name;
    void (*during)(PresenceTest&);
    bool resumes;
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

// The first case is the control: without it, a pause that never ended would pass the other three.
// Those each take away one condition for ranging: being in the region, the carrier's setting, or
// the permission for location.
const PauseCase kPauses[] = {
    {"nothing happens", [](PresenceTest&) {}, true},
    {"the region is left", [](PresenceTest&) { dev::BeaconSource::shared().exitRegion(kStoreBeaconProximityUUID); }, false},
    {"the carrier switches geofencing off",
     [](PresenceTest&) {
         BeaconManager::sharedInstance()->systemInitComplete(fnd::Value::dictionary({{"geofencingEnabled", "N"}}));
     },
     false},
    {"location is denied",
     [](PresenceTest&) { dev::LocationServices::setAuthorizationStatus(dev::AuthorizationStatus::Denied); }, false},
};

class RangingPause : public PresenceTest, public ::testing::WithParamInterface<PauseCase> {};

// The pause ends on a timer, so the conditions have to be looked at when it runs out and not when
// it began.
TEST_P(RangingPause, ResumesOnlyWhileStillAllowedAndInside) {
    enter({storeBeacon(1712, 5, 1, -60)});
    awaitEntry();
    // If ranging were still on here, the event would not fall inside a pause and the result would
    // show nothing about resuming.
    ASSERT_FALSE(ranging());
    GetParam().during(*this);
    settle();
    advance(5);
    EXPECT_EQ(ranging(), GetParam().resumes);
}

INSTANTIATE_TEST_SUITE_P(During, RangingPause, ::testing::ValuesIn(kPauses), instoretest::caseName<PauseCase>);

struct FailureCase {
    const char* name;
    Reply reply;
    // Zero means that the failure arrives by itself and the clock can stand still.
    double waitSeconds;   // on the clock, for the request's time-out
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The second reply carries its failure in the JSON body, so the body's status code has to be read
// as well. The third fails only when 60 s have passed on the clock.
const FailureCase kFailures[] = {
    {"server error", Reply::withStatus(500), 0},
    {"backend refusal", Reply::json(R"({"response": {"cmd": "onEntry", "statuscode": "500"}})"), 0},
    {"no answer", Reply::neverAnswers(), 60},
};

class FailedEntry : public PresenceTest, public ::testing::WithParamInterface<FailureCase> {};

// Walks through three requests: the first fails as the case says, the second with 503, and the
// third, with nothing left in the queue, gets the backend's usual reply.
TEST_P(FailedEntry, IsAskedAgainOnANewBeaconOrRegionEntryOnly) {
    backend.enqueue("onEntry", GetParam().reply);
    backend.enqueue("onEntry", Reply::withStatus(503));
    enter({storeBeacon(1712, 5, 1, -60)});
    // The request must have reached the backend before the clock is moved, so that the time-out
    // being tested is that of a request really under way.
    ASSERT_TRUE(runUntil([&] { return entryRequests() == 1; }));
    if (GetParam().waitSeconds > 0) advance(GetParam().waitSeconds);
    waitForNotification("NOTIFICATION_ON_ENTRY_FAIL");
    EXPECT_FALSE(manager->makingServerRequest);
    // A failed entry goes back from entering to inside, not to outside: the phone is still in the
    // region and another beacon may ask again.
    EXPECT_EQ(manager->m_state, BeaconManager::kStateInside);

    // Beacon 1 was announced although its request failed, so ranging is paused here too and has to
    // resume before the next passes.
    advance(5);
    pass({storeBeacon(1712, 5, 1, -60)});
    pass({storeBeacon(1712, 5, 1, -62)});
    EXPECT_EQ(entryRequests(), 1u) << "the same beacon does not ask again";

    // The same store and zone type with another beacon id is enough to ask again.
    pass({storeBeacon(1712, 5, 2, -60)});
    ASSERT_TRUE(runUntil([&] { return entryRequests() == 2; })) << "a newly chosen beacon asks again";
    waitForNotification("NOTIFICATION_ON_ENTRY_FAIL");
    advance(5);

    dev::BeaconSource::shared().takeAllOutOfRange();
    settle();
    // Beacon 2 was the last one chosen before the region was left. It asks again all the same,
    // because leaving clears the last beacon.
    enter({storeBeacon(1712, 5, 2, -60)});
    awaitEntry();
    EXPECT_EQ(entryRequests(), 3u) << "a region entry asks again";
    EXPECT_EQ(manager->m_state, BeaconManager::kStateInStore);
}

INSTANTIATE_TEST_SUITE_P(Replies, FailedEntry, ::testing::ValuesIn(kFailures), instoretest::caseName<FailureCase>);

TEST_F(PresenceTest, LeavingTheRegionReportsTheVisitAndSaysGoodbye) {
    enter({storeBeacon(1712, 5, 1, -60)});
    awaitEntry();
    // Without the wait the second zone would fall into the pause, and the report would carry one
    // log entry instead of two.
    advance(5);
    pass({storeBeacon(1712, 7, 3, -60)});

    dev::BeaconSource::shared().takeAllOutOfRange();
    settle();
    ASSERT_TRUE(runUntil([&] { return backend.requests("onExit").size() == 1; }));
    fnd::Value report = backend.lastCommand("onExit")["data"];
    EXPECT_EQ(report["ap"].count(), 2u) << "the beacon log goes with the report";
    EXPECT_EQ(report["counter"]["jtklaunch"], fnd::Value(1));
    EXPECT_EQ(manager->m_state, BeaconManager::kStateOutside);
    EXPECT_FALSE(manager->m_storeEntryResponse);
    EXPECT_EQ(manager->m_lastBeacon, -1);
    EXPECT_FALSE(ranging());
    EXPECT_EQ(defaults().integerForKey("lastStoreId"), 0);
    // These keys belong to a single visit. If they stayed, the next exit would report beacons and
    // launches of this one again, or a store that has already been left.
    for (const char* key : {"beaconLog", "inStoreStoreInfoResponse", "instoreJtkLaunchCount"})
        EXPECT_FALSE(defaults().objectForKey(key)) << key;
    EXPECT_TRUE(defaults().objectForKey("inStoreConfigResponse")) << "the configuration outlives the visit";

    auto alert = ui::AlertView::topAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "See you again!");
    // The text is compared exactly, including the space that follows the line break.
    EXPECT_EQ(alert->message(),
              "Thanks for visiting Orvane store.\n Have a great day. Please re-visit the store to launch TRIVO App");
    EXPECT_TRUE(manager->showingGoodbyeAlert);

    // Coming back closes the goodbye and starts a new visit.
    enter({storeBeacon(1712, 5, 1, -60)});
    // Checked straight after the region entry and before the reply, so it is the entry itself that
    // closes the alert and not the confirmed visit.
    EXPECT_FALSE(ui::AlertView::topAlertView());
    awaitEntry();
    EXPECT_EQ(entryRequests(), 2u);
}

// The first half makes and ends a real visit, so that the second half also shows that nothing of
// it is left over to be reported on the next leaving.
TEST_F(PresenceTest, ALeavingWithoutAConfirmedVisitReportsNothingAndSaysNoGoodbye) {
    enter({storeBeacon(1712, 5, 1, -60)});
    awaitEntry();
    dev::BeaconSource::shared().takeAllOutOfRange();
    settle();
    ASSERT_TRUE(runUntil([&] { return backend.requests("onExit").size() == 1; }));
    ASSERT_TRUE(ui::AlertView::topAlertView());
    // The goodbye of the first visit is closed here; otherwise the later check for an alert would
    // find this one.
    ui::AlertView::topAlertView()->dismissWithClickedButtonIndex(0, false);

    // Back in the region, but no beacon is measured: the store never confirms a visit.
    enter({storeBeacon(1712, 5, 1, 0)});
    EXPECT_EQ(entryRequests(), 1u);
    // Serves as a marker: an exit report removes the visit's data, so if the key is still there
    // after leaving, no report was made.
    defaults().setObject("searchterms", fnd::Value::array({"case"}));
    dev::BeaconSource::shared().takeAllOutOfRange();
    settle();
    EXPECT_TRUE(defaults().objectForKey("searchterms")) << "no exit report cleaned up after it";
    EXPECT_FALSE(ui::AlertView::topAlertView());
    EXPECT_FALSE(manager->showingGoodbyeAlert);
}

// The store is known only from the saved defaults, and the unmeasured beacon keeps the manager
// from asking for it. The exit therefore has to take the store id from what was stored, as it must
// after a relaunch.
TEST_F(PresenceTest, AVisitStoredBeforeARelaunchIsStillReportedAtTheExit) {
    defaults().setObject("inStoreStoreInfoResponse", fnd::Value::dictionary({{"storeid", "1712"}}));
    enter({storeBeacon(1712, 5, 1, 0)});
    dev::BeaconSource::shared().takeAllOutOfRange();
    settle();
    ASSERT_TRUE(runUntil([&] { return backend.requests("onExit").size() == 1; }));
    EXPECT_EQ(backend.lastCommand("onExit")["storeId"], fnd::Value("1712"));
    ASSERT_TRUE(ui::AlertView::topAlertView());
    EXPECT_EQ(ui::AlertView::topAlertView()->title(), "See you again!");
}

// The unmeasured beacon keeps requests out of this test, so each visit leaves just the background
// task of its region entry. The second entry must not overwrite the first one's identifier in a
// way that leaves that task open: both have to end when time expires.
TEST_F(PresenceTest, EachRegionEntryInTheBackgroundEndsItsOwnTaskWhenTimeRunsOut) {
    dev::Application& application = dev::Application::sharedApplication();
    application.setApplicationState(dev::ApplicationState::Background);
    for (int visit = 0; visit < 2; ++visit) {
        enter({storeBeacon(1712, 5, 1, 0)});
        dev::BeaconSource::shared().takeAllOutOfRange();
        settle();
    }
    // Leaving the region does not end a task, so both are still open here; with fewer than two the
    // expiry would prove nothing.
    ASSERT_EQ(application.backgroundTaskCount(), 2u);
    application.expireBackgroundTasks();
    settle();
    EXPECT_EQ(application.backgroundTaskCount(), 0u);
    EXPECT_EQ(manager->m_backgroundTaskIdentifier, dev::kBackgroundTaskInvalid);
}

TEST_F(PresenceTest, LeavingInTheBackgroundSaysNoGoodbye) {
    enter({storeBeacon(1712, 5, 1, -60)});
    awaitEntry();
    // The visit is confirmed in the foreground and the state changes only afterwards, so the state
    // at the moment of leaving decides about the goodbye.
    dev::Application::sharedApplication().setApplicationState(dev::ApplicationState::Background);
    dev::BeaconSource::shared().takeAllOutOfRange();
    settle();
    EXPECT_FALSE(ui::AlertView::topAlertView());
    EXPECT_FALSE(manager->showingGoodbyeAlert);
}

}  // namespace

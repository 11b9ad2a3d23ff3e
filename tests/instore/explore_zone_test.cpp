// The explore zone screen through zone changes on the manual clock: its three states, the replies
// kept per zone for the life of the screen, the 1-second wait after a fly-out, replies for zones
// no longer awaited, and failed or empty replies that do not stop it.
#include "instore/InStoreExploreZoneViewController.h"
#include "services/CustomActivityIndicatorView.h"
#include "services/InStoreGlobals.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"

#include "tests/instore/InStoreScreenTest.h"
#include "tests/support/InStoreBackend.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

using testsupport::RecordedRequest;
using testsupport::Reply;

constexpr const char* kSuccess = "NOTIFICATION_EXPLORE_SUCCESS";
constexpr const char* kFail = "NOTIFICATION_EXPLORE_FAIL";

// A zone's reply: its stack with two items.
std::string zoneReply(int zone) {
    // The number goes into the beacon type, both texts and both skus, so what is on show tells
    // whose reply it is. Zone 5 gives "Zone 5", "Things of zone 5", A5 and B5.
    const std::string z = std::to_string(zone);
    return R"({"response": {"cmd": "exploreZone", "statuscode": "200", "cards": [[{"beacontype": ")" + z +
           R"(", "templateid": "zonecardtemplate", "cardtype": "zonecover", "displaytitle": "Zone )" + z +
           R"(", "displaysubtitle": "Things of zone )" + z + R"(", "iteminfo": [{"skus": [{"sku": "A)" + z +
           R"("}]}, {"skus": [{"sku": "B)" + z + R"("}]}]}]]}})";
}

// The backend answers by zone number: with a scripted reply if there is one, else with
// zoneReply(). Tests move zones with announce() and the clock with advance(), then compare the
// requests received with the texts shown.
class ExploreZoneTest : public instoretest::InStoreScreenTest {
protected:
    void SetUp() override {
        InStoreScreenTest::SetUp();
        kInStoreServerRoot.set(backend.baseUrl());
        gInStoreRootController = root;
        gInStoreZones = fnd::json::parse(R"([{"type": "5", "name": "Phones"}, {"type": "7", "name": "Tablets"},
                                             {"type": "8", "name": "Audio"}])");
        storeConfig(fnd::json::parse(R"({"zoneextras": {"notinzone": {"displaytitle": "Look around",
            "displaysubtitle": "You are between zones", "displaydescription": "Walk to a zone to explore it."}}})"));
        // Each zone answers with its own stack unless the test scripts otherwise.
        backend.handle("POST", testsupport::InStoreBackend::kPath, [this](const RecordedRequest& request) {
            const fnd::Value command = fnd::json::parse(request.body)["request"];
            const int zone = command["zoneId"].intValue();
            // The handler and script() both use scripts_, so each takes the lock.
            std::lock_guard<std::mutex> lock(mutex_);
            auto scripted = scripts_.find(zone);
            if (scripted == scripts_.end()) return Reply::json(zoneReply(zone));
            // The reply is copied out before erase() destroys the entry. A script serves one
            // request; the next one for that zone gets the normal stack, which the retry tests
            // build on.
            Reply reply = scripted->second;
            scripts_.erase(scripted);
            return reply;
        });
    }
    void TearDown() override {
        // Replies held back by neverAnswers() are let go before the screen and the base class are
        // taken down.
        backend.releaseHeld();
        screen.reset();
        InStoreScreenTest::TearDown();
        backend.stop();
    }

    // The next request for the zone gets this reply.
    void script(int zone, Reply reply) {
        std::lock_guard<std::mutex> lock(mutex_);
        // A second script for the same zone replaces one not yet used.
        scripts_[zone] = std::move(reply);
    }
    void open(int zone) {
        // The screen takes its first zone from this global, so it is set before the screen is
        // made.
        gInStoreBeaconType = zone;
        auto board = ui::Storyboard::storyboardWithName("InStoreExplore");
        screen = std::dynamic_pointer_cast<InStoreExploreZoneViewController>(
            board->instantiateViewControllerWithIdentifier("ExploreZone"));
        ASSERT_TRUE(screen);
        // Set before the push so that the covers are there when the first stack is shown. Zone 8
        // has none.
        screen->coverPhotos = fnd::Value::dictionary({{"5", "Explore-Zone-5"}, {"7", "Explore-Zone-7"}});
        nav->pushViewController(screen, false);
        driver.layout();
    }
    static void announce(int zone) {
        // The global changes before the post, so an observer finds the same zone there as in the
        // notification.
        gInStoreBeaconType = zone;
        fnd::NotificationCenter::defaultCenter().post("inStoreFoundNewBeacon", fnd::Value::dictionary({{"beaconType", zone}}));
    }
    // An empty name means that the notification did not come. The assertion then ends this helper,
    // not the calling test.
    void waitForCards() { ASSERT_FALSE(waitForNotification(kSuccess).name.empty()); }
    // Requests are on their way once sent: this waits until the backend has `n`.
    void waitForRequests(std::size_t n) {
        // The result is dropped, so running out of time does not fail here. The check on
        // requestedZones() that follows reports it.
        runUntil([&] { return backend.requests("exploreZone").size() >= n; }, 5);
    }

    // Zones come in the order of the requests and repeats stay in, so one comparison checks
    // number, order and duplicates.
    std::vector<int> requestedZones() const {
        std::vector<int> zones;
        for (const RecordedRequest& r : backend.requests("exploreZone"))
            zones.push_back(fnd::json::parse(r.body)["request"]["zoneId"].intValue());
        return zones;
    }
    // The screen's spinner is a direct subview of its view, so looking one level deep is enough.
    bool spinning() const {
        for (const ui::ViewRef& v : screen->view()->subviews())
            if (std::dynamic_pointer_cast<CustomActivityIndicatorView>(v)) return true;
        return false;
    }
    cardStackViewRef stack() const { return screen->cardStack1.lock(); }
    // A hidden label gives "(hidden)", which keeps it apart from a visible label with no text, as
    // after a failed request.
    std::string shownTitle() const {
        auto title = screen->displayTitle.lock();
        return title->isHidden() ? "(hidden)" : title->text();
    }
    bool cardsShown() const {
        auto cards = screen->cardsView.lock();
        return !cards->isHidden() && cards->alpha() == 1;
    }

    testsupport::InStoreBackend backend;
    std::shared_ptr<InStoreExploreZoneViewController> screen;

private:
    // The handler uses these two members, and they are destroyed before backend because they are
    // declared after it. TearDown() therefore has to stop the backend while they still exist.
    std::mutex mutex_;
    std::map<int, Reply> scripts_;
};

TEST_F(ExploreZoneTest, EnteringOutsideEveryZoneShowsTheNotInZoneMessage) {
    open(99);
    // Longer than the 1-second wait, so a request that was only delayed would have gone out by
    // now.
    advance(2);
    EXPECT_TRUE(requestedZones().empty());
    EXPECT_TRUE(screen->cardsView.lock()->isHidden());
    EXPECT_FALSE(spinning());
    EXPECT_TRUE(driver.isShowing("Look around"));
    EXPECT_TRUE(driver.isShowing("You are between zones"));
    EXPECT_TRUE(driver.isShowing("Walk to a zone to explore it."));
    EXPECT_EQ(screen->beaconId.lock()->text(), "99");
    EXPECT_TRUE(screen->cardStack2.lock()->isHidden());
}

TEST_F(ExploreZoneTest, AZoneSeenBeforeIsShownFromTheScreensOwnReplies) {
    open(5);
    // There is no advance() before this: with no stack to fly out, the first zone is asked for on
    // opening.
    waitForRequests(1);
    EXPECT_EQ(requestedZones(), (std::vector<int>{5}));
    EXPECT_TRUE(cardsShown());
    EXPECT_TRUE(spinning());
    waitForCards();
    EXPECT_FALSE(spinning());
    EXPECT_EQ(shownTitle(), "Zone 5");
    EXPECT_EQ(screen->displaySubtitle.lock()->text(), "Things of zone 5");
    EXPECT_FALSE(screen->zoneLabel.lock()->isHidden());
    EXPECT_EQ(stack()->coverImageUrl, "Explore-Zone-5");
    // One card more than the two items in the reply.
    EXPECT_EQ(stack()->cards().size(), 3u);

    // Another zone: the stack flies out at once and the zone is asked for a second later.
    announce(7);
    EXPECT_EQ(shownTitle(), "(hidden)");
    EXPECT_TRUE(screen->zoneLabel.lock()->isHidden());
    EXPECT_TRUE(spinning());
    // The new position can be read at once, before the clock moves. For a stack 300 points wide it
    // is -360, well past the left edge.
    EXPECT_DOUBLE_EQ(stack()->cards().front()->center().x, -1.2 * stack()->bounds().width());
    advance(0.5);
    waitForRequests(1);
    advance(0.5);
    waitForRequests(2);
    EXPECT_EQ(requestedZones(), (std::vector<int>{5, 7}));
    waitForCards();
    EXPECT_EQ(shownTitle(), "Zone 7");
    EXPECT_EQ(stack()->coverImageUrl, "Explore-Zone-7");
    EXPECT_EQ(stack()->cards().front()->center(), stack()->cardCenters().front());   // flown in
    EXPECT_EQ(screen->beaconId.lock()->text(), "7");

    // Back to the first zone: shown from the screen's replies, without a request.
    announce(5);
    // The second's wait for the fly-out applies here too, although the reply is already at hand.
    advance(1);
    EXPECT_EQ(requestedZones(), (std::vector<int>{5, 7}));
    EXPECT_EQ(shownTitle(), "Zone 5");
    EXPECT_EQ(stack()->stackJson["beacontype"], fnd::Value("5"));
    EXPECT_FALSE(spinning());
}

TEST_F(ExploreZoneTest, TheZoneAlreadyShownOnlyHidesTheZoneLabels) {
    open(5);
    waitForCards();
    // Kept to show by identity, further down, that the stack was neither rebuilt nor moved.
    const ui::ViewRef front = stack()->cards().front();
    announce(5);
    advance(2);
    EXPECT_EQ(shownTitle(), "(hidden)");
    EXPECT_TRUE(screen->displaySubtitle.lock()->isHidden());
    EXPECT_TRUE(screen->zoneLabel.lock()->isHidden());
    EXPECT_EQ(requestedZones().size(), 1u);
    EXPECT_FALSE(spinning());
    EXPECT_EQ(stack()->cards().front(), front);
    EXPECT_EQ(front->center(), stack()->cardCenters().front());
}

TEST_F(ExploreZoneTest, LeavingEveryZoneFadesTheCardsOutAndComingBackShowsThemAtOnce) {
    open(5);
    waitForCards();
    announce(99);
    EXPECT_FALSE(spinning());
    // The fade takes 0.5 s and the stack is hidden only at its end, so it must still be there at
    // 0.49.
    advance(0.49);
    EXPECT_FALSE(stack()->isHidden());
    advance(0.01);
    EXPECT_EQ(screen->cardsView.lock()->alpha(), 0);
    EXPECT_EQ(screen->cardsViewBackground.lock()->alpha(), 0);
    EXPECT_TRUE(stack()->isHidden());
    EXPECT_FALSE(driver.isShowing("Zone 5"));

    announce(7);
    EXPECT_TRUE(cardsShown());
    EXPECT_TRUE(spinning());
    // The cards view is back at full strength, but the stack stays hidden until the reply comes.
    // Zone 5's old cards are not seen under zone 7.
    EXPECT_TRUE(stack()->isHidden());
    advance(1);
    waitForCards();
    EXPECT_FALSE(stack()->isHidden());
    EXPECT_EQ(shownTitle(), "Zone 7");
    EXPECT_EQ(requestedZones(), (std::vector<int>{5, 7}));
}

TEST_F(ExploreZoneTest, AReplyForAZoneNoLongerAwaitedIsOnlyKept) {
    open(5);
    waitForCards();
    script(7, Reply::neverAnswers());
    announce(7);
    // Lets the wait run out, so that zone 7's request is really sent and held before the customer
    // moves on.
    advance(1);
    ASSERT_TRUE(backend.waitForHeld(1));
    // The customer moves on while zone 7's reply is on its way.
    announce(8);
    advance(1);
    waitForCards();
    EXPECT_EQ(shownTitle(), "Zone 8");
    ASSERT_TRUE(backend.answerHeld(0, Reply::json(zoneReply(7))));
    // The late reply posts success as well, so this returns once it has been handled. The title
    // must not have changed.
    waitForCards();
    EXPECT_EQ(shownTitle(), "Zone 8");
    EXPECT_EQ(screen->cardStackJsons().count(7), 1u);

    announce(7);
    advance(1);
    EXPECT_EQ(shownTitle(), "Zone 7");
    // Zone 7 is shown from the reply that came late, so no fourth request is made.
    EXPECT_EQ(requestedZones(), (std::vector<int>{5, 7, 8}));
}

TEST_F(ExploreZoneTest, AFailedZoneStopsTheSpinnerAndIsAskedForAgainWhenAnnounced) {
    script(5, Reply::withStatus(500));
    open(5);
    ASSERT_FALSE(waitForNotification(kFail).name.empty());
    EXPECT_FALSE(spinning());
    // Empty, not "(hidden)": the label is visible but has no text yet.
    EXPECT_EQ(shownTitle(), "");

    // The zone is the same as before, but nothing of it was shown, so it is asked for again, and
    // without the wait. The script is used up, so this time the normal stack comes.
    announce(5);
    EXPECT_TRUE(spinning());
    waitForRequests(2);
    EXPECT_EQ(requestedZones(), (std::vector<int>{5, 5}));
    waitForCards();
    EXPECT_EQ(shownTitle(), "Zone 5");

    // Once shown, the zone is not asked for again.
    announce(5);
    advance(2);
    EXPECT_EQ(requestedZones().size(), 2u);
}

TEST_F(ExploreZoneTest, AZoneWhoseRequestIsStillOnItsWayIsNotAskedForTwice) {
    script(5, Reply::neverAnswers());
    open(5);
    ASSERT_TRUE(backend.waitForHeld(1));
    announce(5);
    // Two seconds cover the wait, so a second request would have been counted. The spinner stays
    // because the first one is still open.
    advance(2);
    EXPECT_EQ(requestedZones().size(), 1u);
    EXPECT_TRUE(spinning());
}

TEST_F(ExploreZoneTest, OnlyTheFailureOfTheAwaitedZonesOwnRequestEndsItsWait) {
    script(5, Reply::neverAnswers());
    open(5);
    ASSERT_TRUE(backend.waitForHeld(1));
    // Another's failure.
    fnd::NotificationCenter::defaultCenter().post(kFail, fnd::Value());
    // The name is shared by all senders of this notification, so its arrival alone must not end
    // the wait for zone 5.
    ASSERT_FALSE(waitForNotification(kFail).name.empty());
    EXPECT_TRUE(spinning());

    // The customer walks on; the request of the zone left behind fails while the new one runs.
    script(7, Reply::neverAnswers());
    announce(7);
    advance(1);
    ASSERT_TRUE(backend.waitForHeld(2));
    // Index 0 is the oldest request still held, here zone 5's. Once it is answered zone 7's moves
    // up, which is why 0 is used again below.
    ASSERT_TRUE(backend.answerHeld(0, Reply::withStatus(500)));
    ASSERT_FALSE(waitForNotification(kFail).name.empty());
    EXPECT_TRUE(spinning());
    // If the failure of zone 5 had cleared the wait for zone 7, this would send a second request
    // for it.
    announce(7);
    advance(2);
    EXPECT_EQ(requestedZones(), (std::vector<int>{5, 7}));

    ASSERT_TRUE(backend.answerHeld(0, Reply::json(zoneReply(7))));
    waitForCards();
    EXPECT_FALSE(spinning());
    EXPECT_EQ(shownTitle(), "Zone 7");
}

TEST_F(ExploreZoneTest, AReplyWithoutCardsDoesNotStopTheScreen) {
    // The request succeeds but brings no stack, so the spinner must stop without anything to show.
    script(5, Reply::json(R"({"response": {"cmd": "exploreZone", "statuscode": "200", "cards": []}})"));
    open(5);
    waitForCards();
    EXPECT_FALSE(spinning());
    EXPECT_TRUE(stack()->cards().empty());

    // An empty reply does not count as the zone having been shown. It is asked for again and gets
    // the normal stack.
    announce(5);
    waitForCards();
    EXPECT_EQ(shownTitle(), "Zone 5");
}

TEST_F(ExploreZoneTest, TheScreenGoesAwayWithItsRequests) {
    script(5, Reply::neverAnswers());
    open(5);
    ASSERT_TRUE(backend.waitForHeld(1));
    std::weak_ptr<InStoreExploreZoneViewController> weak = screen;
    nav->setViewControllers({std::make_shared<ui::ViewController>()});
    screen.reset();
    driver.layout();
    // The request is still held at this point, so it does not keep the screen alive.
    EXPECT_TRUE(weak.expired());
    // Its request is cancelled, and a later zone asks nobody.
    ASSERT_FALSE(waitForNotification(kFail).name.empty());
    announce(7);
    advance(2);
    // Zone 7 would have been a second request, so the screen no longer listens for beacons.
    EXPECT_EQ(requestedZones().size(), 1u);
}

}  // namespace

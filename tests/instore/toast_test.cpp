// The zone toast on the manual clock: closed, opening, open, closing and closed again after each
// zone announcement, the zone's name, and a new announcement cancelling the pending close.
#include "instore/InStoreToastNotification.h"
#include "services/InStoreGlobals.h"

#include "platform/device/Screen.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

enum class State { Hidden, Closed, Opening, Open, Closing };

class ToastTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        dev::Screen::mainScreen().setSize(320, 568);
        fnd::Value zones = fnd::Value::array({
            fnd::Value::dictionary({{"type", "3"}, {"name", "Accessories"}}),
            fnd::Value::dictionary({{"type", 5}, {"name", "Smart Home"}}),
        });
        fnd::UserDefaults::standard().setObject("inStoreConfigResponse", fnd::Value::dictionary({{"zones", zones}}));
    }

    // Makes the toast while the customer is in `zoneAtCreation`.
    void create(int zoneAtCreation) {
        gInStoreBeaconType = zoneAtCreation;
        container = InStoreToastObject::createToastView(true);
        ASSERT_EQ(container->subviews().size(), 1u);
        toast = std::dynamic_pointer_cast<InStoreToastNotification>(container->subviews().front());
        ASSERT_TRUE(toast);
    }
    static void announce(int zone) {
        gInStoreBeaconType = zone;
        fnd::NotificationCenter::defaultCenter().post("inStoreFoundNewBeacon",
                                                      fnd::Value::dictionary({{"beaconType", zone}}));
    }

    State state() const {
        if (toast->isHidden()) return State::Hidden;
        const double height = toast->viewHeight.lock()->constant();
        if (height == 0) return toast->isUserInteractionEnabled() ? State::Closing : State::Closed;
        return toast->isUserInteractionEnabled() ? State::Open : State::Opening;
    }
    std::string label() const { return toast->zoneLabel.lock()->text(); }

    ui::ViewRef container;
    std::shared_ptr<InStoreToastNotification> toast;
};

struct Step {
    double advance;
    State expected;
};

TEST_F(ToastTest, AnAnnouncementOpensTheStripForFiveSeconds) {
    using S = State;
    create(99);
    EXPECT_EQ(container->frame(), (ui::Rect{0, 568 - 112 - 40, 320, 40}));
    EXPECT_FALSE(container->isUserInteractionEnabled());
    EXPECT_EQ(state(), S::Hidden);
    advance(10);
    EXPECT_EQ(state(), S::Hidden);

    announce(99);   // in no explore zone
    advance(1);
    EXPECT_EQ(state(), S::Hidden);

    announce(3);
    EXPECT_EQ(label(), "Accessories");
    for (const Step& step : {Step{0, S::Closed}, Step{0.09, S::Closed}, Step{0.01, S::Opening}, Step{0.49, S::Opening},
                             Step{0.01, S::Open}, Step{4.99, S::Open}, Step{0.01, S::Closing}, Step{0.49, S::Closing},
                             Step{0.01, S::Closed}, Step{30, S::Closed}}) {
        advance(step.advance);
        EXPECT_EQ(state(), step.expected) << "at " << fnd::Clock::now();
    }
    EXPECT_EQ(toast->viewHeight.lock()->constant(), 0);

    // The strip opens to 40 points scaled with the screen.
    dev::Screen::mainScreen().setSize(375, 667);
    announce(5);
    advance(0.1);
    EXPECT_EQ(label(), "Smart Home");
    EXPECT_EQ(toast->viewHeight.lock()->constant(), 46.875);
    // A zone the configuration does not know keeps the last name.
    announce(7);
    EXPECT_EQ(label(), "Smart Home");
}

TEST_F(ToastTest, ANewAnnouncementSnapsTheStripShutAndMovesTheClose) {
    create(3);   // made inside a zone: nothing shows for that zone
    advance(10);
    EXPECT_EQ(state(), State::Hidden);

    // Heights after each step, with the strip open at 40 points.
    struct HeightStep {
        double advance, height;
    };
    auto expectHeights = [&](std::initializer_list<HeightStep> steps) {
        for (const HeightStep& step : steps) {
            advance(step.advance);
            EXPECT_EQ(toast->viewHeight.lock()->constant(), step.height) << "at " << fnd::Clock::now();
        }
    };
    announce(5);
    advance(2);
    EXPECT_EQ(state(), State::Open);
    announce(3);
    expectHeights({{0, 0}, {0.1, 40}, {5.49, 40}, {0.01, 0}});
    advance(0.5);
    EXPECT_EQ(state(), State::Closed);

    // Announcements close together: only the last opening starts the close.
    announce(5);
    advance(0.3);
    announce(3);
    expectHeights({{0, 0}, {0.1, 40}, {5.49, 40}, {0.01, 0}});
}

TEST_F(ToastTest, AReleasedToastStopsListeningAndItsTimersDoNothing) {
    create(99);
    std::weak_ptr<InStoreToastNotification> weak = toast;
    announce(3);
    advance(0.6);
    toast.reset();
    container.reset();
    EXPECT_FALSE(weak.lock());
    announce(5);
    advance(10);
}

}  // namespace

/*
 * Follows a movie player in and out of full screen, once by calls and once by a press on its Done
 * control. The state flips at once, while the notification waits for the animation, so the tests
 * move the clock with advance before they count posts. The Done test puts the player's view inside
 * a card with a tap recogniser and records what the recogniser's delegate is told about the touch.
 * It runs for both phone and pad, whose controls differ in frame.
 */
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/MoviePlayerController.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include "platform/device/Device.h"
#include "platform/foundation/Url.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ui;

class MoviePlayerTest : public testsupport::AppTest {
protected:
    // Built with the fixture, before SetUp runs, and its view is not put into a window. The end of
    // the Done test depends on that.
    MoviePlayerControllerRef player =
        std::make_shared<MoviePlayerController>(fnd::Url::parse("https://videos.example/watch?v=a%20b"));
    // Posts add up over a whole test, so callers take a count beforehand and compare against it.
    std::size_t posted(const char* name) const { return postedNotifications(name).size(); }
};

// What a card's tap recogniser hears of the touches it is offered.
struct TouchWatcher : GestureRecognizerDelegate {
    std::vector<std::string> descriptions;
    std::vector<Point> locations;
    // Runs after the touch is recorded, so the text and location describe the view tree as it was
    // before the callback changes it.
    std::function<void()> onTouch;
    bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch& touch) override {
        descriptions.push_back(touch.description());
        // Measured in the touched view itself, not in the card, so the middle of a 48 by 30
        // control is (24, 15) wherever it lies.
        locations.push_back(touch.locationInView(touch.view().get()));
        if (onTouch) onTouch();
        return true;
    }
};

TEST_F(MoviePlayerTest, FullscreenChangesPostTheirNotificationsOnceTheChangeIsMade) {
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        const std::size_t entered = posted(MoviePlayerControllerDidEnterFullscreenNotification);
        const std::size_t exited = posted(MoviePlayerControllerDidExitFullscreenNotification);

        player->setFullscreen(true, animated);
        EXPECT_TRUE(player->isFullscreen());
        EXPECT_FALSE(player->doneButton()->isHidden());
        // Without animation the post comes within the call; with it, nothing is posted until the
        // duration has passed.
        EXPECT_EQ(posted(MoviePlayerControllerDidEnterFullscreenNotification), entered + (animated ? 0 : 1));
        advance(MoviePlayerController::kFullscreenAnimationDuration);
        // Stops the test if nothing was posted, since back() below needs an element. For the
        // unanimated pass it also shows that waiting adds no second post.
        ASSERT_EQ(posted(MoviePlayerControllerDidEnterFullscreenNotification), entered + 1);
        EXPECT_EQ(postedNotifications(MoviePlayerControllerDidEnterFullscreenNotification).back().object.object(), player);

        player->setFullscreen(true, animated);   // already there: nothing more
        player->setFullscreen(false, animated);
        EXPECT_TRUE(player->doneButton()->isHidden());
        advance(MoviePlayerController::kFullscreenAnimationDuration);
        EXPECT_EQ(posted(MoviePlayerControllerDidEnterFullscreenNotification), entered + 1);
        EXPECT_EQ(posted(MoviePlayerControllerDidExitFullscreenNotification), exited + 1);
    }
    // Leaving while the entry still animates: the entry is reported first, each once.
    player->setFullscreen(true, true);
    // The loop left two posts of each kind, so one more of each makes the three expected below.
    player->setFullscreen(false, true);
    advance(1);
    EXPECT_EQ(posted(MoviePlayerControllerDidEnterFullscreenNotification), 3u);
    EXPECT_EQ(posted(MoviePlayerControllerDidExitFullscreenNotification), 3u);
}

TEST_F(MoviePlayerTest, DoneReachesTheTapRecognisersAsTheNavigationButtonAndLeavesFullscreen) {
    struct Case {
        dev::UserInterfaceIdiom idiom;
        const char* frameText;
        Point location;   // the middle of the Done control
    };
    const Case cases[] = {
        {dev::UserInterfaceIdiom::Phone, "frame = (5 7; 48 30)", {24, 15}},
        {dev::UserInterfaceIdiom::Pad, "frame = (7 7; 50 30)", {25, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameText);
        // Set before the window and player are made, so both are built for this device.
        dev::Device::update([&](dev::DeviceFacts& f) { f.idiom = c.idiom; });
        auto window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        // A card low on the screen holding the player's view: the Done control is not under the
        // card's bounds, yet it is what the touch lands on.
        auto card = std::make_shared<View>(Rect{0, 300, 320, 180});
        window->addSubview(card);
        auto watcher = std::make_shared<TouchWatcher>();
        auto tap = std::make_shared<TapGestureRecognizer>();
        tap->setDelegate(watcher);
        // The recogniser sits on the card, an ancestor of the player's view, and so is offered
        // touches that land on the views inside.
        card->addGestureRecognizer(tap);
        auto played = std::make_shared<MoviePlayerController>(fnd::Url::parse("https://videos.example/v.mp4"));
        card->addSubview(played->view());
        played->setControlStyle(MovieControlStyle::Embedded);
        played->play();

        EXPECT_FALSE(played->pressDone()) << "Done shows only in full screen";
        EXPECT_TRUE(watcher->descriptions.empty());

        played->setFullscreen(true, true);
        advance(MoviePlayerController::kFullscreenAnimationDuration);
        // As a product card does on Done: stop and take the view away, while the touch is offered.
        watcher->onTouch = [&] {
            // This runs inside pressDone, so the player loses its window in the middle of its own
            // press. The press must still count and still end full screen.
            played->stop();
            played->view()->removeFromSuperview();
        };
        const std::size_t exited = posted(MoviePlayerControllerDidExitFullscreenNotification);
        ASSERT_TRUE(played->pressDone());
        // The touch is offered once, and the assertion keeps the reads of element 0 below within
        // bounds.
        ASSERT_EQ(watcher->descriptions.size(), 1u);
        EXPECT_NE(watcher->descriptions[0].find("UINavigationButton"), std::string::npos) << watcher->descriptions[0];
        EXPECT_NE(watcher->descriptions[0].find(c.frameText), std::string::npos) << watcher->descriptions[0];
        EXPECT_EQ(watcher->locations[0], c.location);
        EXPECT_EQ(played->playbackState(), MoviePlaybackState::Stopped);
        EXPECT_EQ(played->view()->superview(), nullptr);
        EXPECT_FALSE(played->isFullscreen());
        advance(MoviePlayerController::kFullscreenAnimationDuration);
        // Stopping, removing the view and Done together must give one exit post, not one for each
        // cause.
        EXPECT_EQ(posted(MoviePlayerControllerDidExitFullscreenNotification), exited + 1);
    }
    // Out of any window nothing can be touched.
    player->setFullscreen(true);
    // A press that cannot land returns false and leaves the full-screen state alone.
    EXPECT_FALSE(player->pressDone());
    EXPECT_TRUE(player->isFullscreen());
}

}  // namespace

// The product video card: its poster, the video's address as it is played, and the full-screen
// player's Done control, which the card recognises from the touches on it.
#include "catalogue/InStoreProductVideoCardView.h"

#include "tests/catalogue/CardPageTest.h"
#include "tests/support/ImageHost.h"

#include "platform/device/Device.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives video cards on an opened product page. videoCard builds a card's dictionary, the
// fixture's mapped turns it into a view, and play taps that view and moves the clock on by the
// length of the full-screen animation. The tests then read the card's poster, linkAway and
// moviePlayer, and end playback either with pressDone or with a touch sent through the window.
// play has to succeed before moviePlayer is used, because a card has no player until a tap on a
// usable link.
fnd::Value videoCard(const std::string& imageurl, const fnd::Value& link) {
    fnd::Value card = fnd::Value::dictionary({{"templateid", "videoCard"}, {"imageurl", imageurl}});
    // An absent link leaves "linkaway" out of the card altogether, while an empty string still
    // gives an entry with an empty url. The two are different inputs, and the escaping test taps a
    // card of each kind.
    if (!link.isAbsent()) card.set("linkaway", fnd::Value::array({fnd::Value::dictionary({{"url", link}})}));
    return card;
}

class VideoCardTest : public cataloguetest::CardPageTest {
protected:
    void SetUp() override {
        CardPageTest::SetUp();
        openProduct();
    }
    InStoreProductVideoCardViewRef card(const fnd::Value& link = "https://video.example/watch?v=orvane one") {
        return mapped<InStoreProductVideoCardView>(videoCard("", link));
    }
    // Taps the card and lets the player reach full screen.
    bool play(const InStoreProductVideoCardViewRef& video) {
        // False covers a tap that was not taken, a missing player and a player short of full
        // screen, so a caller that asserts the result may dereference moviePlayer.
        if (!driver.tap(video)) return false;
        advance(ui::MoviePlayerController::kFullscreenAnimationDuration);
        return video->moviePlayer && video->moviePlayer->isFullscreen();
    }
    // Packs the first pixel as 0xRRGGBB and drops its alpha: bytes CC, 00, 00 give 0xCC0000. One
    // pixel is enough because each poster is served in a single colour.
    static std::uint32_t colourOf(const ui::ImageRef& image) {
        const auto& p = image->rgba();
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
};

TEST_F(VideoCardTest, EachCardTakesOnlyItsOwnPoster) {
    testsupport::ImageHost host;
    host.addImage("/red.png", testsupport::ImageHost::Format::Png, 8, 8, 0xCC0000);
    host.addImage("/blue.png", testsupport::ImageHost::Format::Png, 8, 8, 0x0000CC);
    auto red = mapped<InStoreProductVideoCardView>(videoCard(host.url("/red.png"), "https://video.example/1"));
    auto blue = mapped<InStoreProductVideoCardView>(videoCard(host.url("/blue.png"), "https://video.example/2"));
    ASSERT_TRUE(red && blue);
    EXPECT_EQ(red->videoName.lock()->text(), "https://video.example/1");
    // Both posters must have arrived before either is compared, so that a card showing the other's
    // image fails on its colour and not on a missing image.
    ASSERT_TRUE(runUntil([&] {
        return red->videoBackgroundImage.lock()->image() && blue->videoBackgroundImage.lock()->image();
    }));
    EXPECT_EQ(colourOf(red->videoBackgroundImage.lock()->image()), 0xCC0000u);
    EXPECT_EQ(colourOf(blue->videoBackgroundImage.lock()->image()), 0x0000CCu);
}

TEST_F(VideoCardTest, TheLinkIsPlayedEscapedOnceHoweverOftenItIsTapped) {
    // The rows cover a raw space, an address already escaped, whose %20 must not become %2520, and
    // a non-ASCII letter beside a lone percent sign, which turns into %25.
    struct Case {
        const char* link;
        const char* played;
    } cases[] = {
        {"https://video.example/watch?v=orvane one", "https://video.example/watch?v=orvane%20one"},
        {"https://video.example/orvane%20one", "https://video.example/orvane%20one"},
        {"https://video.example/caf\u00e9?t=100%", "https://video.example/caf%C3%A9?t=100%25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        auto video = card(c.link);
        ASSERT_TRUE(play(video));
        EXPECT_EQ(video->linkAway, c.played);
        ASSERT_TRUE(video->moviePlayer->contentURL());
        EXPECT_EQ(video->moviePlayer->contentURL()->absoluteString(), c.played);
        EXPECT_EQ(video->moviePlayer->playbackState(), ui::MoviePlaybackState::Playing);
        EXPECT_EQ(video->moviePlayer->controlStyle(), ui::MovieControlStyle::Embedded);
        ASSERT_TRUE(video->moviePlayer->pressDone());
        // Leaving full screen takes the animation's time as well. The second play then starts from
        // a closed player, with linkAway already holding the escaped text, so escaping it again
        // would show here.
        advance(ui::MoviePlayerController::kFullscreenAnimationDuration);

        ASSERT_TRUE(play(video));
        EXPECT_EQ(video->linkAway, c.played);
        ASSERT_TRUE(video->moviePlayer->pressDone());
    }
    // Without a link a tap plays nothing.
    for (const fnd::Value& link : {fnd::Value(), fnd::Value("")}) {
        auto video = card(link);
        ASSERT_TRUE(video);
        EXPECT_TRUE(driver.tap(video));
        EXPECT_FALSE(video->moviePlayer);
    }
}

TEST_F(VideoCardTest, DoneStopsThePlayerAndTakesItAway) {
    auto video = card();
    ASSERT_TRUE(play(video));
    // Held separately so that the player can still be examined after Done, whatever the card does
    // with its own reference.
    auto player = video->moviePlayer;
    ASSERT_EQ(player->view()->superview(), video);
    ASSERT_TRUE(player->pressDone());
    EXPECT_EQ(player->playbackState(), ui::MoviePlaybackState::Stopped);
    EXPECT_FALSE(player->view()->superview());
}

TEST_F(VideoCardTest, OnlyATouchOnTheDoneControlsCornerStopsThePlayer) {
    struct Case {
        dev::UserInterfaceIdiom idiom;
        ui::Point touch;   // in the Done control
        // The second and third rows each move one coordinate away from the accepted {30, 20}, so
        // each axis is shown to matter on its own.
        bool stops;
    } cases[] = {
        {dev::UserInterfaceIdiom::Phone, {30, 20}, true},
        {dev::UserInterfaceIdiom::Phone, {90, 20}, false},
        {dev::UserInterfaceIdiom::Phone, {30, 45}, false},
        {dev::UserInterfaceIdiom::Pad, {30, 20}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.touch.x) + "," + std::to_string(c.touch.y));
        dev::Device::update([&](dev::DeviceFacts& f) { f.idiom = c.idiom; });
        auto video = card();
        ASSERT_TRUE(play(video));
        auto player = video->moviePlayer;
        // The touch goes through the window and not through pressDone, since the card itself has
        // to notice it.
        auto touch = window->touchDownOnView(player->doneButton(), c.touch);
        window->touchUp(touch);
        EXPECT_EQ(player->playbackState() == ui::MoviePlaybackState::Stopped, c.stops);
        EXPECT_EQ(player->view()->superview() == nullptr, c.stops);
        // Rows that do not stop the player leave it in full screen, which must end before the next
        // row opens its own card.
        player->setFullscreen(false);
    }
}

}  // namespace

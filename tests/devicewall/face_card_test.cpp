// The device-wall face card of an explore stack: its layout, its one device-list request and the
// device wall it opens in explore mode, replies it did not ask for left alone.
#include "devicewall/InStoreDeviceWallStackCover.h"
#include "instore/cardStackView.h"
#include "services/Utils.h"

#include "tests/devicewall/DeviceWallTest.h"

#include "platform/ui/Font.h"

#include <gtest/gtest.h>

namespace {

using namespace devicewalltest;

// Builds a card stack holding one device-wall face card and follows its button from the tap,
// through the device-list request, to the wall it presents. SetUp makes the stack from its JSON
// and picks out the card; the tests then watch the card go from ready to waiting and back.
// Device-list replies are also announced by a shared notification, so the tests post it
// themselves, both while the card waits and after it has finished, to show that it reacts to its
// own request alone.
class FaceCardTest : public DeviceWallTest {
protected:
    void SetUp() override {
        DeviceWallTest::SetUp();
        // Set before the card exists; the request and the wall's explore data are later expected
        // to carry it as the text "3" inside an array.
        gInStoreBeaconType = 3;
        stack = std::make_shared<cardStackView>(ui::Rect{30, 60, 260, 300});
        stack->awakeFromNib();
        root->view()->addSubview(stack);
        stack->stackJson = fnd::Value::dictionary({{"templateid", "devicewallfacecardtemplate"},
                                                   {"cardtype", "devicewallfacecard"},
                                                   {"displaytitle", "The device wall"},
                                                   {"displaydescription", kDescription},
                                                   {"iteminfo", fnd::Value::array()}});
        stack->coverImageUrl = "";
        // Comes after stackJson and coverImageUrl are filled in, because the card's contents are
        // built from them.
        stack->initCardStack();
        advance(2);
        // The cast gives null when the front view is another kind of card, which is why each test
        // first asserts the card.
        card = std::dynamic_pointer_cast<InStoreDeviceWallStackCover>(stack->cardContentViews().front());
    }
    // Sends the touch event straight to the button, without going through a hit test on the
    // screen.
    void tap() { card->btn.lock()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside); }
    // Ready means three things at once: the button is enabled, the card takes touches and the
    // button is red. A false result says that at least one of them is missing, not which.
    bool ready() const {
        auto button = card->btn.lock();
        return button->isEnabled() && card->isUserInteractionEnabled() &&
               button->backgroundColor()->isEqual(*ui::Color::colorWithRed(0.929, 0.110, 0.141, 1));
    }

    // Long enough to need more than one line at 234 points, which the layout test depends on.
    static constexpr const char* kDescription = "Every phone, tablet and watch we sell, side by side and ready to try.";
    std::shared_ptr<cardStackView> stack;
    InStoreDeviceWallStackCoverRef card;
};

TEST_F(FaceCardTest, LaysOutItsTextsFromTheNib) {
    ASSERT_TRUE(card);
    auto description = card->descriptionLabel.lock();
    auto title = card->titlelabel.lock();
    // Measured for 0.9 of the card's 260 points, bounded by 200 points of height, at two thirds of
    // the 300-point image.
    const double h = InStoreDeviceWallStackCover::rectForText(kDescription, description->font(), {234, 200}).height();
    EXPECT_GT(h, 20) << "wraps";
    // The width is 0.9 of 260, or 234, leaving 26 points that are split into 13 on either side.
    // The top is two thirds of 300, or 200.
    EXPECT_EQ(description->frame(), (ui::Rect{13, 200, 234, h}));
    EXPECT_EQ(description->text(), kDescription);
    EXPECT_EQ(title->text(), "The device wall");
    // The title ends 10 points above the description: 200 less the gap of 10 and the label height
    // of 30 puts its top at 160.
    EXPECT_DOUBLE_EQ(title->frame().y(), 200 - 10 - 30) << "placed by the label's height from the nib";
    auto button = card->btn.lock();
    EXPECT_DOUBLE_EQ(button->center().x, card->bounds().width() / 2);
    // Half the button's height plus 10 leaves a gap of 10 points below the button.
    EXPECT_DOUBLE_EQ(button->center().y, card->bounds().height() - button->bounds().height() / 2 - 10);
    EXPECT_EQ(card->imageShader.lock()->frame(), card->imageView.lock()->frame());
    EXPECT_TRUE(ready());
}

TEST_F(FaceCardTest, OpensTheWallInExploreModeWithItsOwnReplyOnly) {
    ASSERT_TRUE(card);
    queue({device("z1")});
    tap();
    EXPECT_FALSE(ready());
    EXPECT_TRUE(card->customActivityIndicatorView);
    // Another screen's device-list reply leaves the waiting card alone.
    fnd::NotificationCenter::defaultCenter().post(InStoreDeviceWallStackCover::kSuccess, fnd::Value::dictionary());
    EXPECT_FALSE(root->presentedViewController());
    // Still waiting after the foreign notification, so the real reply can still open the wall
    // below.
    EXPECT_TRUE(card->isWaiting());

    ASSERT_TRUE(runUntil([&] { return !card->isWaiting(); }));
    const fnd::Value sent = dwRequest(1);
    EXPECT_EQ(sent["type"], fnd::Value::array({"3"}));
    EXPECT_EQ(sent["no"], fnd::Value("0"));
    EXPECT_EQ(sent["mdn"], fnd::Value(Utils::sharedUtilsManager().mdn()));
    auto wall = std::dynamic_pointer_cast<DeviceWallSplitViewController>(root->presentedViewController());
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->exploreInfoPass["exploreMode"], fnd::Value("true"));
    EXPECT_EQ(wall->exploreInfoPass["apiCall"], fnd::Value("appServer"));
    EXPECT_EQ(wall->exploreInfoPass["beaconTypes"], fnd::Value::array({"3"}));
    // The single device is the queued "z1", so the wall was handed the reply to the card's own
    // request and not the empty dictionary posted above.
    EXPECT_EQ(wall->exploreInfoPass["responseDictionary"]["devices"].count(), 1u);
    EXPECT_TRUE(ready());
    EXPECT_FALSE(card->customActivityIndicatorView);

    // Later device-list replies, such as the wall's own pages, leave the card alone.
    fnd::NotificationCenter::defaultCenter().post(InStoreDeviceWallStackCover::kSuccess, fnd::Value::dictionary());
    // Compared with the earlier wall itself, so presenting a second one in its place would fail
    // here too.
    EXPECT_EQ(root->presentedViewController(), wall);
    EXPECT_TRUE(ready());
}

TEST_F(FaceCardTest, AFailureReturnsTheCardToReadyWithoutPresenting) {
    ASSERT_TRUE(card);
    backend.enqueue("getDWItems", testsupport::Reply::withStatus(500));
    tap();
    ASSERT_TRUE(runUntil([&] { return !card->isWaiting(); }));
    EXPECT_TRUE(ready());
    EXPECT_FALSE(root->presentedViewController());
    // The failure stays silent: unlike a failed product lookup from a tile, it shows no alert, and
    // the card can simply be tapped again.
    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty());
}

}  // namespace

// Design-width scaling, the loading overlay with its spinner, and colours from hex texts.
#include "services/CustomActivityIndicatorView.h"
#include "services/Utils.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

#include "platform/device/Screen.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

class ViewHelpersTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ui::Image::registerNamed("Loader_000.png", ui::Size{30, 30});
        ui::Image::registerNamed("Overlay-Gradient-Explore-Video-Light-520", ui::Size{320, 520});
    }
    // The spinner animation of an overlay, checked for what every spinner must be.
    static void expectSpinning(const CustomActivityIndicatorView& overlay) {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(overlay.activityIndiactor);
        auto layer = overlay.activityIndiactor->layer();
        // Comparing the whole key list also shows that no other animation runs on the layer.
        EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"Spin"});
        auto spin = std::dynamic_pointer_cast<ui::BasicAnimation>(layer->animationForKey("Spin"));
        ASSERT_TRUE(spin);
        EXPECT_EQ(spin->keyPath, "transform.rotation");
        EXPECT_EQ(spin->fromValue.floatValue(), 0.0f);
        // One full turn, 2π as a float, so the end of a round meets its start.
        EXPECT_EQ(spin->toValue.floatValue(), 6.2831855f);
        // 0.9f widened to double is not equal to the double 0.9, so the expected value has to go
        // through float as well.
        EXPECT_EQ(spin->duration, double(0.9f));
        EXPECT_TRUE(std::isinf(spin->repeatCount));
    }
};

// The factor is the screen width over the design width: 375 / 320 = 1.171875. A frame keeps its
// origin and only its size grows, so 100 by 40 becomes 117.1875 by 46.875; a font goes from 14 to
// 16.40625.
TEST_F(ViewHelpersTest, SizesAndFontsScaleWithTheScreenWidth) {
    struct Case {
        double screenWidth;
        float factor;
        ui::Rect frame;
        double font, fontTwice;
    } cases[] = {
        {320, 1.0f, {10, 20, 100, 40}, 14, 14},
        {375, 1.171875f, {10, 20, 117.1875, 46.875}, 16.40625, 19.22607421875},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenWidth);
        dev::Screen::mainScreen().setSize(c.screenWidth, 667);
        EXPECT_EQ(Utils::uiScreenPercentage(320), c.factor);
        EXPECT_EQ(Utils::changeFrameFromScreenPercentage({10, 20, 100, 40}, 320), c.frame);

        // Each row needs a new label, because scaling starts from the current font size and would
        // carry over from the row before.
        auto label = std::make_shared<ui::Label>();
        label->setFont(ui::Font::fontWithName("OrvaneSorel-Medium", 14));
        Utils::changeFontSizeFromScreenPercentage(label, 320);
        EXPECT_EQ(label->font()->fontName, "OrvaneSorel-Medium");
        EXPECT_DOUBLE_EQ(label->font()->pointSize, c.font);
        Utils::changeFontSizeFromScreenPercentage(label, 320);   // twice scales twice
        EXPECT_DOUBLE_EQ(label->font()->pointSize, c.fontTwice);
    }
    Utils::changeFontSizeFromScreenPercentage(std::shared_ptr<ui::Label>(), 320);   // no outlet, no effect
}

TEST_F(ViewHelpersTest, TheOverlayCoversItsHostAndSpinsUntilRemoved) {
    auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));
    // This earlier child shows that overlays go on top of what the host already holds; it is the
    // one view left at the end.
    host->addSubview(std::make_shared<ui::View>(ui::Rect(0, 0, 320, 100)));

    auto overlay = Utils::addLoadingViewandTheViewToShowIn(host);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(host->subviews().back(), overlay);
    EXPECT_EQ(overlay->frame(), host->frame());
    ASSERT_TRUE(overlay->activityBackgroundImageView);
    EXPECT_EQ(overlay->activityBackgroundImageView->frame(), host->frame());
    EXPECT_EQ(overlay->activityBackgroundImageView->image()->name(), "Overlay-Gradient-Explore-Video-Light-520");
    // Centred in the host: (320 - 30) / 2 = 145 and (568 - 30) / 2 = 269.
    EXPECT_EQ(overlay->activityIndiactor->frame(), ui::Rect(145, 269, 30, 30));
    EXPECT_EQ(overlay->activityIndiactor->image()->name(), "Loader_000.png");
    // The spinner must come after the background, as later subviews are drawn over earlier ones.
    EXPECT_EQ(overlay->subviews().front(), overlay->activityBackgroundImageView);
    EXPECT_EQ(overlay->subviews().back(), overlay->activityIndiactor);
    expectSpinning(*overlay);
    // It takes the host's touches.
    auto hit = host->hitTest({20, 50}, nullptr);
    EXPECT_TRUE(hit && (hit == overlay || hit->isDescendantOfView(overlay.get())));
    advance(3600);   // endless
    expectSpinning(*overlay);

    // A second overlay stacks on the first; each goes with its own reference.
    auto spinnerOnly = Utils::addLoadingViewandTheViewToShowInNoOverlay(host);
    EXPECT_EQ(host->subviews().back(), spinnerOnly);
    EXPECT_FALSE(spinnerOnly->activityBackgroundImageView);
    EXPECT_EQ(spinnerOnly->subviews().size(), 1u);
    // Without the background the spinner sits 45 points higher, at 224 in place of 269.
    EXPECT_EQ(spinnerOnly->activityIndiactor->frame(), ui::Rect(145, 224, 30, 30));
    expectSpinning(*spinnerOnly);

    // Removal both detaches the overlay and ends its spin, while the other overlay keeps its own.
    Utils::removeLoadingView(overlay, host);
    EXPECT_FALSE(overlay->superview());
    EXPECT_FALSE(overlay->activityIndiactor->layer()->hasAnimations());
    EXPECT_EQ(host->subviews().back(), spinnerOnly);
    expectSpinning(*spinnerOnly);
    Utils::removeLoadingView(overlay, host);   // already gone: nothing happens
    Utils::removeLoadingView(nullptr, host);
    // The host argument may be null: the overlay still leaves its superview, which takes the count
    // below from two to one.
    Utils::removeLoadingView(spinnerOnly, nullptr);
    EXPECT_EQ(host->subviews().size(), 1u);
    EXPECT_FALSE(Utils::addLoadingViewandTheViewToShowIn(nullptr));
}

TEST_F(ViewHelpersTest, ASpinReplacesEveryAnimationOfTheLayer) {
    auto layer = ui::Layer::layer();
    auto fade = ui::BasicAnimation::animationWithKeyPath("opacity");
    layer->addAnimation(fade, "fade");
    // The first call drops "fade" and the second replaces the running spin, so a single key is
    // left.
    Utils::rotateLayerInfinite(layer);
    Utils::rotateLayerInfinite(layer);
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string>{"Spin"});
}

// After the first character, hex digits are read up to the first other character, and the low 24
// bits are split into red, green and blue. "#12G456" reads 0x12, which lands in blue as 18;
// "#zz0000" reads nothing and gives black.
TEST_F(ViewHelpersTest, HexTextsGiveOpaqueColours) {
    struct Case {
        const char* text;
        int red, green, blue;
    } cases[] = {
        {"#ED1C24", 237, 28, 36},
        {"#ed1c24", 237, 28, 36},
        {"ED1C24", 13, 28, 36},   // the first character is skipped whatever it is: D1C24
        {"#FFFFFF", 255, 255, 255},
        {"#", 0, 0, 0},
        {"#zz0000", 0, 0, 0},
        {"#12G456", 0, 0, 0x12},   // reading stops at the G
        {"#FF00FF00", 0, 0xFF, 0},   // eight digits: the low six count
        {"#FFFFFFFFFFFF", 255, 255, 255},
        {"\xC3\xA9" "ED1C24", 237, 28, 36},   // a two-byte first character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto colour = Utils::colorFromHexString(c.text);
        ASSERT_TRUE(colour);
        EXPECT_DOUBLE_EQ(colour->red, c.red / 255.0);
        EXPECT_DOUBLE_EQ(colour->green, c.green / 255.0);
        EXPECT_DOUBLE_EQ(colour->blue, c.blue / 255.0);
        EXPECT_EQ(colour->alpha, 1);
    }
    // An empty text gives a fully transparent colour, unlike "#", which gives opaque black.
    EXPECT_EQ(Utils::colorFromHexString("")->alpha, 0);
}

}  // namespace

/*
 * Draws small view trees into images and checks single pixels of the result: colours, alpha,
 * clipping, borders, gradients, text, badges, the keyboard and alerts. A test puts views into the
 * fixture's window, runs the view passes and the drawing, then samples the picture in points, so
 * the same coordinates serve to place a view and to probe it. One test also draws loose views by
 * themselves, and another draws the whole screen. The screen preset has to be chosen before a
 * picture is taken, because it sets the pixels per point.
 */
#include "services/Utils.h"

#include "platform/render/Painter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BadgeView.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include "platform/device/Screen.h"
#include "platform/foundation/Files.h"
#include "tests/support/Pixels.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using testsupport::colorNear;
using testsupport::pixelAt;
using testsupport::rgb;

// A fully transparent pixel. The window gets no background here, so a spot that no view painted
// reads back as this.
const testsupport::Rgba kNothing{0, 0, 0, 0};

class PainterTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // At 2 pixels per point, the 320 by 568 window below gives a picture of 640 by 1136.
        dev::Screen::mainScreen().usePreset(dev::ScreenPreset::Phone4);
        window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
    }
    // Without a parent the view goes straight into the window, so its frame uses the coordinates
    // the samples use; with one, the frame is relative to that parent. The view is returned so
    // that a test can still change it before the picture is taken.
    ui::ViewRef add(const ui::Rect& frame, const ui::ColorRef& color, const ui::ViewRef& parent = nullptr) {
        auto v = std::make_shared<ui::View>(frame);
        v->setBackgroundColor(color);
        (parent ? parent : ui::ViewRef(window))->addSubview(v);
        return v;
    }
    ui::ImageRef picture() {
        ui::View::runPasses();
        auto image = render::drawWindow(*window);
        EXPECT_TRUE(image);
        return image;
    }
    ui::WindowRef window;
};

// A view that fills its bounds with a gradient through its drawing context.
class GradientView : public ui::View {
public:
    using View::View;
    void drawRect(const ui::Rect& r) override {
        auto* c = ui::GraphicsContext::current();
        // A failed ASSERT_TRUE leaves only drawRect, so the test itself runs on with the failure
        // recorded.
        ASSERT_TRUE(c);
        // Both ends lie at height 0, so the colour changes with x alone, from red at the left edge
        // to blue at the right.
        c->drawLinearGradient({ui::Color::redColor(), ui::Color::blueColor()}, {}, {r.minX(), 0}, {r.maxX(), 0});
    }
};

TEST_F(PainterTest, ColoursFromHexTextsFillTheirViewsAndHiddenOrTransparentViewsDrawNothing) {
    add({0, 0, 100, 100}, Utils::colorFromHexString("#E4002B"));
    add({100, 0, 100, 100}, Utils::colorFromHexString("#00A3E0"));
    add({200, 0, 100, 100}, ui::Color::greenColor())->setHidden(true);
    add({0, 100, 100, 100}, ui::Color::greenColor())->setAlpha(0);
    add({100, 100, 100, 100}, ui::Color::clearColor());
    auto half = add({200, 100, 100, 100}, ui::Color::blackColor());
    half->setAlpha(0.5);

    auto p = picture();
    EXPECT_EQ(p->pixelWidth(), 640);   // the screen's scale
    EXPECT_EQ(p->pixelHeight(), 1136);
    EXPECT_TRUE(colorNear(pixelAt(*p, 50, 50), rgb(0xE4002B), 1));
    EXPECT_TRUE(colorNear(pixelAt(*p, 150, 50), rgb(0x00A3E0), 1));
    EXPECT_TRUE(colorNear(pixelAt(*p, 250, 50), kNothing, 0));
    EXPECT_TRUE(colorNear(pixelAt(*p, 50, 150), kNothing, 0));
    EXPECT_TRUE(colorNear(pixelAt(*p, 150, 150), kNothing, 0));
    // Half of 255 is 127.5, hence 128 with a tolerance of 2. Black keeps the colour channels at 0
    // whatever the alpha.
    EXPECT_TRUE(colorNear(pixelAt(*p, 250, 150), {0, 0, 0, 128}, 2));
}

TEST_F(PainterTest, RoundedCornersClipTheirContentAndBordersDrawInside) {
    auto card = add({20, 20, 200, 100}, ui::Color::whiteColor());
    card->layer()->setCornerRadius(30);
    card->setClipsToBounds(true);
    card->layer()->setBorderWidth(4);
    card->layer()->setBorderColor(ui::Color::blueColor());
    // In window coordinates this child spans (-30, -30) to (370, 370), so without clipping it
    // would cover every point sampled below.
    add({-50, -50, 400, 400}, ui::Color::redColor(), card);   // overflows the card

    auto p = picture();
    // The corner's arc is centred on (50, 50), and (21, 21) lies about 41 points from there,
    // beyond the radius of 30. The opposite corner mirrors this.
    EXPECT_TRUE(colorNear(pixelAt(*p, 21, 21), kNothing, 0)) << "the corner is cut away";
    EXPECT_TRUE(colorNear(pixelAt(*p, 219, 119), kNothing, 0));
    EXPECT_TRUE(colorNear(pixelAt(*p, 120, 70), rgb(0xFF0000), 1)) << "the content fills the card";
    // One point below the card's top edge at 20, so inside the border, which is 4 points wide.
    EXPECT_TRUE(colorNear(pixelAt(*p, 120, 21), rgb(0x0000FF), 1)) << "the border is above the content";
    EXPECT_TRUE(colorNear(pixelAt(*p, 120, 130), kNothing, 0)) << "nothing shows outside the card";
}

TEST_F(PainterTest, CustomDrawingReplaysTheDrawingContextWithTheGradientsEnds) {
    auto v = std::make_shared<GradientView>(ui::Rect{0, 0, 200, 50});
    window->addSubview(v);
    auto p = picture();
    // The first and second samples sit 0.2 points from the ends of 200, where the blend has moved
    // by only 0.1%.
    EXPECT_TRUE(colorNear(pixelAt(*p, 0.2, 25), rgb(0xFF0000), 4));
    EXPECT_TRUE(colorNear(pixelAt(*p, 199.8, 25), rgb(0x0000FF), 4));
    const auto mid = pixelAt(*p, 100, 25);
    EXPECT_NEAR(mid.r, 128, 6);
    EXPECT_NEAR(mid.b, 128, 6);
    // Outside drawRect there is no context.
    EXPECT_EQ(ui::GraphicsContext::current(), nullptr);
}

TEST_F(PainterTest, TheBadgeShowsItsCountOnAShadedInsetInsideItsFrame) {
    auto badge = ui::BadgeView::customBadgeWithString("3");
    badge->setFrame({100, 100, badge->frame().width(), badge->frame().height()});
    window->addSubview(badge);
    auto p = picture();
    const ui::Rect f = badge->frame();
    // The white frame at the edge, the red inset inside it, brighter at the top from the shine.
    const auto top = pixelAt(*p, f.x() + 6, f.y() + 6.5), bottom = pixelAt(*p, f.x() + 6, f.maxY() - 6.5);
    EXPECT_GT(top.r, 240);
    EXPECT_LT(bottom.g, 40) << "the lower half is the plain inset colour";
    EXPECT_GT(top.g, bottom.g + 40) << "the shine lightens the upper half";
    EXPECT_TRUE(colorNear(pixelAt(*p, f.midX(), f.y() + 2.6), rgb(0xFFFFFF), 40)) << "the white frame";
    // The count: white strokes in the middle of the badge.
    int white = 0;
    // The exact shape of the digit depends on the font, so 17 by 17 probes around the centre are
    // counted instead of testing one point.
    for (double x = f.midX() - 4; x <= f.midX() + 4; x += 0.5)
        for (double y = f.midY() - 4; y <= f.midY() + 4; y += 0.5) {
            const auto px = pixelAt(*p, x, y);
            // Green and blue tell the strokes from the red inset, whose green is low. Limits below
            // 255 let softened edge pixels count too.
            white += px.r > 230 && px.g > 200 && px.b > 200;
        }
    EXPECT_GT(white, 10);
}

TEST_F(PainterTest, ViewsOfAnySizeDrawOnlyWhatIsOnTheScreen) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    add({nan, 0, 100, 100}, ui::Color::redColor());
    // Had this view been painted, it would lie under the green at (5, 5), and the pixel there
    // would be opaque instead of having alpha 128.
    add({0, 0, inf, 100}, ui::Color::redColor());
    add({300, 300, -200, -100}, ui::Color::blueColor());   // standardised: (100, 200, 200, 100)
    // Added after the blue view, so it blends over it: half of green gives 128, the blue left over
    // is 127, and the result stays opaque.
    add({-1e12, -1e12, 2e12, 2e12}, ui::Color::greenColor())->setAlpha(0.5);
    add({10, 10, 0, 0}, ui::Color::redColor());
    auto p = picture();
    EXPECT_EQ(p->pixelWidth(), 640);
    EXPECT_EQ(p->pixelHeight(), 1136);
    EXPECT_TRUE(colorNear(pixelAt(*p, 5, 5), {0, 255, 0, 128}, 2)) << "the huge view covers the screen";
    EXPECT_TRUE(colorNear(pixelAt(*p, 150, 250), {0, 128, 127, 255}, 2)) << "half green over blue";

    // A picture of a huge view alone is no bigger than the screen.
    auto huge = std::make_shared<ui::View>(ui::Rect{0, 0, 1e9, 1e9});
    auto alone = render::drawView(*huge);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->pixelWidth(), 640);
    EXPECT_EQ(alone->pixelHeight(), 1136);
    // A width of 0 leaves no area, and drawView then returns no image, whatever the height.
    auto empty = std::make_shared<ui::View>(ui::Rect{0, 0, 0, 50});
    EXPECT_FALSE(render::drawView(*empty));
}

TEST_F(PainterTest, TextOfAnyLengthDrawsWithinItsFrame) {
    auto label = std::make_shared<ui::Label>(ui::Rect{40, 40, 100, 40});
    std::string text;
    // Each turn adds 21 bytes, 420,000 in all, mixing ASCII with multi-byte characters: far more
    // than a frame of 100 by 40 points can show.
    for (int i = 0; i < 20000; ++i) text += "Word \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE4\xBD\xA0\xE5\xA5\xBD ";
    label->setText(text);
    label->setNumberOfLines(0);
    window->addSubview(label);
    auto p = picture();
    int inside = 0;
    // Half a point is one pixel at this scale, so the walk visits all 640 by 1136 pixels. No other
    // view is in the window, so any alpha found outside the frame is text that ran over.
    for (double y = 0; y < 568; y += 0.5)
        for (double x = 0; x < 320; x += 0.5) {
            const auto px = pixelAt(*p, x, y);
            if (px.a == 0) continue;
            ASSERT_TRUE(ui::Rect(40, 40, 100, 40).contains({x, y})) << "ink at " << x << ", " << y;
            ++inside;
        }
    EXPECT_GT(inside, 100);
}

TEST_F(PainterTest, PicturesFollowTheScreensScaleAndWriteAsPng) {
    dev::Screen::mainScreen().usePreset(dev::ScreenPreset::Phone55);
    // SetUp made the window for the smaller preset, so it is resized here to fit the new screen.
    window->setFrame({0, 0, 414, 736});
    add({0, 0, 10, 10}, ui::Color::redColor());
    auto p = picture();
    EXPECT_EQ(p->pixelWidth(), 414 * 3);
    // At 3 pixels per point the edge falls exactly on pixel 30. The samples at 29.7 and 30.3 lie
    // on either side of it, and no blending is allowed for.
    EXPECT_TRUE(colorNear(pixelAt(*p, 9.9, 9.9), rgb(0xFF0000), 0));
    EXPECT_TRUE(colorNear(pixelAt(*p, 10.1, 10.1), kNothing, 0));
    const std::string path = home() + "/screen.png";
    ASSERT_TRUE(render::writePNG(*p, path));
    fnd::Bytes bytes;
    ASSERT_TRUE(fnd::files::read(path, bytes));
    auto back = ui::Image::imageWithData(bytes, 3);
    ASSERT_TRUE(back);
    EXPECT_TRUE(colorNear(pixelAt(*back, 5, 5), rgb(0xFF0000), 0));
}

TEST_F(PainterTest, TheScreenShowsTheKeyboardWhileItIsUpAndAlertsOverADimmedApplication) {
    // The white ground lets the keyboard's panel, and later the dimming, show up as a change of
    // colour.
    add({0, 0, 320, 568}, ui::Color::whiteColor());
    auto field = std::make_shared<ui::TextField>(ui::Rect{20, 40, 280, 30});
    field->borderStyle = ui::TextBorderStyle::RoundedRect;
    field->placeholder = "E-mail";
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    ui::View::runPasses();
    const ui::Rect keys = ui::Keyboard::shared().frame();
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    auto typing = render::drawScreen();
    ASSERT_TRUE(typing);
    EXPECT_TRUE(colorNear(pixelAt(*typing, 2, keys.maxY() - 2), rgb(0xD1D5DB), 3)) << "the keyboard's panel";
    EXPECT_TRUE(colorNear(pixelAt(*typing, 2, keys.y() - 2), rgb(0xFFFFFF), 0)) << "the application above it";
    // The placeholder's grey ink inside the field.
    int ink = 0;
    // Height 55 is the middle of the field, which runs from 40 to 70. Probes darker than 220 are
    // taken as letters, as the exact strokes are not known.
    for (double x = 28; x < 90; x += 0.5) ink += pixelAt(*typing, x, 55).r < 220;
    EXPECT_GT(ink, 5);
    // Gives up the focus so that the keyboard is not up in the second picture.
    field->resignFirstResponder();

    auto alert = std::make_shared<ui::AlertView>("Title", "Unable to process your request", nullptr, "Cancel");
    alert->show();
    ui::View::runPasses();
    auto alerted = render::drawScreen();
    ASSERT_TRUE(alerted);
    // 255 times 0.6 is 153. The point is close to the left edge, beside the alert's box.
    EXPECT_TRUE(colorNear(pixelAt(*alerted, 2, 300), {153, 153, 153, 255}, 2)) << "white under 40% black";
    const ui::Rect box = alert->convertRectToView(alert->bounds(), nullptr);
    EXPECT_GT(pixelAt(*alerted, box.x() + 14, box.midY()).r, 240) << "the alert's own box";
}

}  // namespace

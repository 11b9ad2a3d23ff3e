// Views a layout marks as scaling with the screen width, and the rounded red button.
#include "instore/InStoreScalingViews.h"

#include "platform/device/Screen.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ScalingViewsTest = testsupport::AppTest;

// Strong references, so the label and the constraint outlive the layout's root view, which is not
// handed back.
struct Loaded {
    std::shared_ptr<InStoreAutoFontScaleLabel> label;
    std::shared_ptr<InStoreAutoScaleLayoutConstraint> constraint;
};

// A layout with a 14-point label and a 40-point constraint, both with the design width given.
Loaded loadLayout(float baseUiSize) {
    // Registered anew on each call, so that the builder, which runs inside loadNamed, carries the
    // design width of the current case.
    ui::Nib::registerNib("ScalingLayout", [baseUiSize](ui::NibLoader& loader) {
        auto root = loader.make<ui::View>(ui::Rect{0, 0, 320, 100});
        auto label = loader.make<InStoreAutoFontScaleLabel>(ui::Rect{0, 0, 320, 20});
        label->setFont(ui::Font::fontWithName("OrvaneSorel-Medium", 14));
        label->baseUiSize = baseUiSize;
        root->addSubview(label);
        auto constraint = std::make_shared<InStoreAutoScaleLayoutConstraint>();
        constraint->setConstant(40);
        constraint->baseUiSize = baseUiSize;
        loader.add(constraint);
        root->addConstraint(constraint);
        // The order of these three calls fixes the indexes read below: root 0, label 1, constraint
        // 2.
        loader.addTopLevel(root);
        loader.addTopLevel(label);
        loader.addTopLevel(constraint);
    });
    fnd::Value objects = ui::Nib::loadNamed("ScalingLayout", nullptr);
    return {objects[1].objectAs<InStoreAutoFontScaleLabel>(), objects[2].objectAs<InStoreAutoScaleLayoutConstraint>()};
}

TEST_F(ScalingViewsTest, FontsAndConstantsScaleOnceFromTheirDesignWidth) {
    // The factor is the screen width divided by the design width. For 375 over 320 it is 1.171875,
    // so 14 points become 16.40625 and the constant 40 becomes 46.875. A width of 0 must be left
    // out of the division.
    struct Case {
        double screenWidth;
        float baseUiSize;
        double pointSize, constant;
    } cases[] = {
        {320, 320, 14, 40},
        {375, 320, 16.40625, 46.875},
        {375, 375, 14, 40},
        {375, 0, 14, 40},   // no design width: no scaling
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + " / " + std::to_string(c.baseUiSize));
        // The size has to be set before the layout loads, because the scaling happens during
        // loading.
        dev::Screen::mainScreen().setSize(c.screenWidth, 667);
        Loaded loaded = loadLayout(c.baseUiSize);
        ASSERT_TRUE(loaded.label && loaded.constraint);
        EXPECT_EQ(loaded.label->font()->fontName, "OrvaneSorel-Medium");
        EXPECT_DOUBLE_EQ(loaded.label->font()->pointSize, c.pointSize);
        EXPECT_DOUBLE_EQ(loaded.constraint->constant(), c.constant);
        // Later changes are not scaled again.
        loaded.constraint->setConstant(10);
        // On the 375-point screen with a design width of 320, a second scaling would give 11.71875
        // here.
        EXPECT_EQ(loaded.constraint->constant(), 10);
    }
}

TEST_F(ScalingViewsTest, TheRoundedButtonIsRedWhileEnabledAndGreyWhileDisabled) {
    auto button = std::make_shared<InStoreRoundedButtonView>(ui::Rect{0, 0, 200, 40});
    button->setEnabled(false);
    EXPECT_TRUE(ui::sameColor(button->backgroundColor(), ui::Color::colorWithRed(0.714, 0.714, 0.714, 1)));
    EXPECT_FALSE(button->isEnabled());
    button->setEnabled(true);
    EXPECT_TRUE(ui::sameColor(button->backgroundColor(), ui::Color::colorWithRed(0.929, 0.11, 0.141, 1)));
    EXPECT_TRUE(button->isEnabled());

    // Called directly, since the button is in no window that would draw it; the corner radius and
    // the clipping are checked after this call.
    button->drawRect(button->bounds());
    EXPECT_EQ(button->layer()->cornerRadius(), 3.0);
    EXPECT_TRUE(button->clipsToBounds());
}

}  // namespace

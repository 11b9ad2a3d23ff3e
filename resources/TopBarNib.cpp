// Nib "topBarController": the top bar at its 320-point design size, talk to a specialist on the
// left half and scan and pay on the right, a 1-point divider between them. The space constraints
// move each button's inner edge from the centre; the divider's width constraint sets its width.
#include "instore/topBarController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"

namespace {

constexpr double kWidth = 320, kHeight = 40, kDividerWidth = 1, kDividerInset = 8;

// Gives both halves of the bar the same font and colours, with a lighter grey title while a button
// is disabled.
ui::ButtonRef makeButton(ui::NibLoader& loader, const char* title) {
    auto button = loader.make<ui::Button>();
    button->setTitle(title);
    button->setTitleColor(ui::Color::colorWithRed(0.2, 0.2, 0.2, 1));
    button->setTitleColor(ui::Color::colorWithRed(0.651, 0.651, 0.651, 1), ui::ControlStateBits::Disabled);
    button->titleLabel()->setFont(ui::Font::fontWithName("OrvaneSorel-Medium", 13));
    return button;
}

// Creates the bar and its subviews, wires the taps to the bar itself, and leaves positions to the
// layout function, which reads the live constraint constants on each pass.
void buildTopBar(ui::NibLoader& loader) {
    auto bar = loader.make<topBarController>(ui::Rect{0, 0, kWidth, kHeight});
    bar->setBackgroundColor(ui::Color::whiteColor());
    auto talk = makeButton(loader, "Talk to a Specialist");
    auto scan = makeButton(loader, "Scan & Pay");
    auto divider = loader.make<ui::View>();
    divider->setBackgroundColor(ui::Color::colorWithRed(0.714, 0.714, 0.714, 1));
    bar->addSubview(talk);
    bar->addSubview(divider);
    bar->addSubview(scan);
    talk->addTarget(bar, &topBarController::requestSpecialist, ui::ControlEvent::TouchUpInside);
    scan->addTarget(bar, &topBarController::pushScanAndPay, ui::ControlEvent::TouchUpInside);

    // The constant shifts the talk button's right edge: a negative value pulls it left of the
    // divider and narrows the button.
    auto talkSpace = loader.constraint(bar, talk, ui::LayoutAttribute::Trailing, bar, ui::LayoutAttribute::CenterX, 0,
                                       "requestSpecialistSpaceConstraint");
    // Here the sign works the other way: a positive value pushes the scan button's left edge to
    // the right and narrows it.
    auto scanSpace = loader.constraint(bar, scan, ui::LayoutAttribute::Leading, bar, ui::LayoutAttribute::CenterX, 0,
                                       "scanPaySpaceConstraint");
    auto dividerWidth = loader.constraint(bar, divider, ui::LayoutAttribute::Width, nullptr,
                                          ui::LayoutAttribute::NotAnAttribute, kDividerWidth, "divWidthConstraint");
    // Weak copies, since the bar stores the function that captures them and should not hold its
    // own parts through it.
    std::weak_ptr<ui::View> weakTalk = talk, weakScan = scan, weakDivider = divider;
    std::weak_ptr<ui::LayoutConstraint> weakTalkSpace = talkSpace, weakScanSpace = scanSpace, weakWidth = dividerWidth;
    bar->setLayoutFunction([=](ui::View& view) {
        auto t = weakTalk.lock();
        auto s = weakScan.lock();
        auto d = weakDivider.lock();
        auto ts = weakTalkSpace.lock();
        auto ss = weakScanSpace.lock();
        auto w = weakWidth.lock();
        // With a part missing, the frames stay as they last were.
        if (!t || !s || !d || !ts || !ss || !w) return;
        const ui::Rect b = view.bounds();
        // At the design width of 320 with a 1-point divider, centre is 160 and half is 0.5. With
        // both space constants at 0, the talk button spans 0 to 159.5, the divider 159.5 to 160.5,
        // and the scan button 160.5 to 320. A talk constant of -10 would end that button at 149.5.
        const double centre = b.width() / 2, half = w->constant() / 2;
        t->setFrame({0, 0, centre - half + ts->constant(), b.height()});
        // Inset at top and bottom, so a 40-point bar gets a 24-point line.
        d->setFrame({centre - half, kDividerInset, w->constant(), b.height() - 2 * kDividerInset});
        const double scanX = centre + half + ss->constant();
        s->setFrame({scanX, 0, b.width() - scanX, b.height()});
    });

    bar->requestSpecialistBtn = talk;
    bar->scanAndPayBtn = scan;
    // Handing out the constraints lets the bar change the spacing later; the layout function sees
    // the same objects.
    bar->requestSpecialistSpaceConstraint = talkSpace;
    bar->scanPaySpaceConstraint = scanSpace;
    bar->divWidthConstraint = dividerWidth;
    loader.addTopLevel(bar);
}

const ui::NibRegistrar topBarNib("topBarController", buildTopBar);

}  // namespace

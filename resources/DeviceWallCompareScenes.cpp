// Scenes "compare" (the compare tray: header strip, half tray with four slots, the shader and the
// full comparison's container), "compareMaximized" (the full comparison's title strip and page
// area) of storyboard "InStoreDeviceWall". The tray's buttons
// carry in their tag the window state they ask for; the minus buttons their slot.
#include "devicewall/DeviceWallCompareMaximizedViewController.h"
#include "devicewall/DeviceWallCompareViewController.h"
#include "devicewall/DeviceWallFilterViewController.h"
#include "devicewall/DeviceWallSplitViewController.h"
#include "resources/DeviceWallScenes.h"

#include "platform/device/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Storyboard.h"

#include <vector>

namespace {

using devicewallscenes::add;
using devicewallscenes::addLabel;
using devicewallscenes::constant;
using devicewallscenes::placing;

// Builds the view trees of two storyboard scenes in code and registers each under its name, so a
// controller and its views are made when the scene is loaded. Sizes that may change later live in
// constraint objects: layout closures read their constants and compute the frames from them, so
// the frames given at creation are mostly starting values. Each builder ends by handing its views,
// and in the tray the constraints too, to the controller's fields, through which the controller
// reaches them. The tray then embeds the second scene in its full-size container.
constexpr const char* kBoard = "InStoreDeviceWall";
constexpr double kHeaderHeight = 44;
// Leaves 8 points under the 44-point title bar. The minus buttons rise by exactly those 8 points,
// a third of their 24, so they touch the bar without covering it.
constexpr double kSlotsTop = 52;
constexpr double kButtonHeight = 36, kButtonWidth = 120;
constexpr double kMinusSide = 24;

ui::Rect screenBounds() {
    dev::Rect b = dev::Screen::mainScreen().bounds();
    return {b.x, b.y, b.width, b.height};
}

// A full-width bar that asks the tray for a window state.
std::shared_ptr<DeviceWallHeaderButton> addStateBar(ui::NibLoader& loader, DeviceWallCompareViewController& tray,
                                                     const ui::ViewRef& parent, long state, const char* title) {
    // Takes its width from the parent, so the parent must already have its frame; the flexible
    // width follows later changes.
    auto bar = add<DeviceWallHeaderButton>(loader, parent, ui::Rect{0, 0, parent->bounds().width(), kHeaderHeight});
    bar->setAutoresizingMask(ui::FlexibleWidth);
    bar->setBackgroundColor(ui::Color::whiteColor());
    bar->setTitle(title);
    bar->setTitleColor(ui::Color::colorWithRed(0.2, 0.2, 0.2, 1));
    bar->titleLabel()->setFont(ui::Font::fontWithName(devicewallscenes::kBoldFont, 14));
    bar->setTag(state);
    // Both title bars and the Compare button call this one method, so the tag set above is all
    // that tells their requests apart.
    bar->addTarget(tray.selfAs<DeviceWallCompareViewController>(), &DeviceWallCompareViewController::navCompareWindow,
                   ui::ControlEvent::TouchUpInside);
    return bar;
}

// One slot: the dashed outline and the picture inside its four margins.
std::shared_ptr<ui::View> addSlot(ui::NibLoader& loader, const ui::ViewRef& parent, DeviceWallCompareViewController& tray) {
    // The x of 0 is a placeholder: the half tray's layout closure places the slots in a row. The
    // size equals the starting constants of slotWidth and slotHeight.
    auto slot = add<ui::View>(loader, parent, ui::Rect{0, kSlotsTop, 64, 96});
    // Added before the picture so that the dashes lie behind it; the flexible mask keeps the
    // outline as large as the slot when the tray resizes it.
    auto outline = add<DashedBoarderView>(loader, slot, slot->bounds());
    outline->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    outline->setBackgroundColor(ui::Color::clearColor());
    auto picture = add<DeviceWallAnimatedImageView>(loader, slot, ui::Rect{2, 2, 60, 92});
    picture->setContentMode(ui::ContentMode::ScaleAspectFit);
    using Attribute = ui::LayoutAttribute;
    // Filled in the order leading, top, trailing, bottom. The layout closure below takes them by
    // position, so a changed order would swap margins without a compile error.
    std::vector<ui::LayoutConstraintRef> margins;
    for (Attribute attribute : {Attribute::Leading, Attribute::Top, Attribute::Trailing, Attribute::Bottom})
        margins.push_back(constant(loader, slot, picture, attribute, DeviceWallAnimatedImageView::kRestingMargin, ""));
    // Hands the picture the same constraint objects the layout closure reads, so changing a
    // constant through this array moves the picture at the slot's next layout.
    picture->constraintsArray.assign(margins.begin(), margins.end());
    slot->setLayoutFunction(placing(
        [](ui::View& v, ui::View& image, ui::LayoutConstraint& left, ui::LayoutConstraint& top, ui::LayoutConstraint& right,
           ui::LayoutConstraint& bottom) {
            const ui::Rect b = v.bounds();
            // The margins are subtracted from both sides: in a 64 by 96 slot, four margins of 2
            // give a 60 by 92 picture at (2, 2). Larger margins shrink it towards the middle,
            // negative ones let it reach past the slot.
            image.setFrame({left.constant(), top.constant(), b.width() - left.constant() - right.constant(),
                            b.height() - top.constant() - bottom.constant()});
        },
        picture, margins[0], margins[1], margins[2], margins[3]));
    // Slots are built from left to right, so a picture's position in this list is its slot number,
    // the same number the minus button carries as its tag. The list is appended to and not
    // cleared, so it has to be empty when the scene is built.
    tray.compareImageViews.push_back(picture);
    return slot;
}

// Adds shader, header, half tray and full comparison in that order, so later ones lie over earlier
// ones. The cast is unchecked and relies on trayScene pairing this builder with a factory for the
// same controller type.
ui::ViewRef buildTray(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& tray = static_cast<DeviceWallCompareViewController&>(controller);
    auto view = loader.make<ui::View>(screenBounds());
    view->setBackgroundColor(ui::Color::whiteColor());
    const double width = view->bounds().width(), height = view->bounds().height();

    // Dims the device pane above the tray's top.
    auto shader = add<ui::View>(loader, view, ui::Rect{0, -height, width, height});
    shader->setBackgroundColor(ui::Color::blackColor());
    // Starts fully transparent, so the pane is not dimmed until something raises the alpha.
    shader->setAlpha(0);
    shader->setUserInteractionEnabled(false);

    auto header = add<ui::View>(loader, view, ui::Rect{0, 0, width, kHeaderHeight});
    header->setBackgroundColor(ui::Color::whiteColor());
    addStateBar(loader, tray, header, kCompareHalfTray, "Compare Devices");
    // Added after the bar so that it is drawn on top of it. Its 16 points sit midway in the
    // 44-point header, with 14 above and 14 below.
    auto arrow = add<ui::Button>(loader, header, ui::Rect{width - 36, 14, 16, 16});
    arrow->setImage(ui::Image::named("Header-Icon-Arrow-Up-Grey-16-Normal"));

    // The height of 220 lasts until the first layout, which derives it from the slot height and
    // gives 204 with the starting constants.
    auto half = add<ui::View>(loader, view, ui::Rect{0, 0, width, 220});
    half->setBackgroundColor(ui::Color::whiteColor());
    // The same bar as in the header but with the opposite request: the header's asks for the half
    // tray, this one for the header bar.
    addStateBar(loader, tray, half, kCompareHeaderBar, "Compare Devices");
    std::vector<std::shared_ptr<ui::View>> slots;
    for (std::size_t k = 0; k < DeviceWallCompareViewController::kSlotCount; ++k) slots.push_back(addSlot(loader, half, tray));
    std::vector<std::shared_ptr<ui::Button>> minus;
    // A second loop, so that the buttons are added after all the slots. Each button sticks out 8
    // points to the right of its slot, and with a gap narrower than that the next slot would
    // otherwise cover part of it.
    for (std::size_t k = 0; k < DeviceWallCompareViewController::kSlotCount; ++k) {
        auto button = add<ui::Button>(loader, half, ui::Rect{0, kSlotsTop - kMinusSide / 3, kMinusSide, kMinusSide});
        button->setTitle("-");
        button->setTag(static_cast<long>(k));
        button->accessibilityIdentifier = "removeSlot" + std::to_string(k);
        button->addTarget(tray.selfAs<DeviceWallCompareViewController>(), &DeviceWallCompareViewController::removeDevice,
                          ui::ControlEvent::TouchUpInside);
        minus.push_back(button);
        tray.compareSubtractButtons.push_back(button);
    }
    // Centred here once. The layout closure later changes just its y and keeps this x and size.
    auto compareButton = add<ui::Button>(loader, half, ui::Rect{(width - kButtonWidth) / 2, 0, kButtonWidth, kButtonHeight});
    compareButton->setTitle("Compare");
    compareButton->setTitleColor(ui::Color::whiteColor());
    compareButton->setTag(kCompareComparison);
    compareButton->addTarget(tray.selfAs<DeviceWallCompareViewController>(), &DeviceWallCompareViewController::navCompareWindow,
                             ui::ControlEvent::TouchUpInside);

    // Width and height are attached to the first slot but applied to every slot by the closure
    // below, so one constant resizes the whole row. This needs at least one slot.
    auto slotWidth = constant(loader, half, slots.front(), ui::LayoutAttribute::Width, 64, "slotWidth");
    auto slotHeight = constant(loader, half, slots.front(), ui::LayoutAttribute::Height, 96, "slotHeight");
    // Holds one gap more than there are slots. The last has no slot of its own and is attached to
    // the final slot; the layout loop reads only the gaps in front of slots.
    std::vector<ui::LayoutConstraintRef> gaps;
    for (std::size_t k = 0; k <= DeviceWallCompareViewController::kSlotCount; ++k)
        gaps.push_back(constant(loader, half, k < slots.size() ? slots[k] : slots.back(), ui::LayoutAttribute::Leading, 12, ""));
    // The closure is stored in the half tray and captures weak references, so it does not by
    // itself keep slots, buttons or gaps alive.
    std::vector<std::weak_ptr<ui::View>> weakSlots(slots.begin(), slots.end());
    std::vector<std::weak_ptr<ui::Button>> weakMinus(minus.begin(), minus.end());
    std::vector<std::weak_ptr<ui::LayoutConstraint>> weakGaps(gaps.begin(), gaps.end());
    half->setLayoutFunction(placing(
        [weakSlots, weakMinus, weakGaps](ui::View&, ui::Button& compare, ui::LayoutConstraint& w, ui::LayoutConstraint& h) {
            // Gap 0 is the left margin, gaps 1 to 3 lie between the slots.
            double x = 0;
            // With gaps of 12 and a width of 64 the slots start at 12, 88, 164 and 240, and the
            // row ends at 304. A missing gap counts as 0, and a missing slot still uses up its
            // width, so the others keep their places.
            for (std::size_t k = 0; k < weakSlots.size(); ++k) {
                auto gap = k < weakGaps.size() ? weakGaps[k].lock() : nullptr;
                x += gap ? gap->constant() : 0;
                if (auto slot = weakSlots[k].lock()) slot->setFrame({x, kSlotsTop, w.constant(), h.constant()});
                // Puts two thirds of the button inside the slot's right edge and one third
                // outside: for a slot from 12 to 76 it spans 60 to 84.
                if (auto button = k < weakMinus.size() ? weakMinus[k].lock() : nullptr)
                    button->setFrame({x + w.constant() - kMinusSide * 2 / 3, kSlotsTop - kMinusSide / 3, kMinusSide, kMinusSide});
                x += w.constant();
            }
            const ui::Rect f = compare.frame();
            // With a slot height of 96 the button starts at 52 + 96 + 10 = 158 and ends at 194.
            compare.setFrame({f.x(), kSlotsTop + h.constant() + 10, f.width(), f.height()});
        },
        compareButton, slotWidth, slotHeight));

    auto compare = add<ui::View>(loader, view, view->bounds());
    compare->setBackgroundColor(ui::Color::whiteColor());
    auto shaderHeight = constant(loader, view, shader, ui::LayoutAttribute::Height, height, "shaderHeight");
    view->setLayoutFunction(placing(
        [](ui::View& v, ui::View& dim, ui::View& strip, ui::View& halfTray, ui::View& full, ui::LayoutConstraint& dimHeight,
           ui::LayoutConstraint& slotH) {
            const ui::Rect b = v.bounds();
            // The y is minus the height, so the bottom edge stays on the tray's top whatever the
            // constant is; a larger constant only extends the shader upwards.
            dim.setFrame({0, -dimHeight.constant(), b.width(), dimHeight.constant()});
            strip.setFrame({0, 0, b.width(), kHeaderHeight});
            // Must add up the same parts as the closure that places the Compare button: 52 + 96 +
            // 10 + 36 + 10 = 204 leaves 10 points below it. Both closures read slotHeight, so a
            // new value needs a layout of the tray and of the half tray.
            halfTray.setFrame({0, 0, b.width(), kSlotsTop + slotH.constant() + 10 + kButtonHeight + 10});
            full.setFrame(b);
        },
        shader, header, half, compare, shaderHeight, slotHeight));

    // The fields are filled before the embed call below, so whatever that call sets off already
    // finds them in place.
    tray.headerView = header;
    tray.halfView = half;
    tray.compareView = compare;
    tray.shader = shader;
    tray.shaderHeight = shaderHeight;
    tray.maximizeBtn = compareButton;
    tray.navArrowUpDown = arrow;
    tray.slotWidth = slotWidth;
    tray.slotHeight = slotHeight;
    tray.compareSlotGaps.assign(weakGaps.begin(), weakGaps.end());
    loader.embed(compare, "compareMaximized", "compareMaximized");
    return view;
}

// Divides the height into a 40-point title strip, the pages and a 40-point button row, which is
// why the pages get the height less 80. As in the tray, the cast depends on the registrar's
// factory making this controller type.
ui::ViewRef buildFullComparison(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& screen = static_cast<DeviceWallCompareMaximizedViewController&>(controller);
    auto view = loader.make<ui::View>(screenBounds());
    view->setBackgroundColor(ui::Color::whiteColor());
    const double width = view->bounds().width();
    auto stripLayout = ui::CollectionViewFlowLayout::layout();
    stripLayout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    stripLayout->setMinimumLineSpacing(0);
    auto strip = add<ui::CollectionView>(loader, view, ui::Rect{0, 0, width, 40}, stripLayout);
    strip->registerNib("DeviceWallPageTitleCell", "cell");
    auto pageLayout = ui::CollectionViewFlowLayout::layout();
    pageLayout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    // In a horizontal flow the line spacing lies between columns. Paging moves by one view width,
    // so any spacing between full-width pages would add up and push later pages out of line.
    pageLayout->setMinimumLineSpacing(0);
    auto pages = add<ui::CollectionView>(loader, view, ui::Rect{0, 40, width, view->bounds().height() - 80}, pageLayout);
    pages->setPagingEnabled(true);
    pages->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Both collection views use the identifier "cell" without a clash, since each keeps its own
    // registrations.
    pages->registerNib("DeviceWallCompareDevicesCell", "cell");
    auto self = screen.selfAs<DeviceWallCompareMaximizedViewController>();
    // Close, add and cart along the bottom.
    const double bottom = view->bounds().height() - 40;
    auto closeButton = add<ui::Button>(loader, view, ui::Rect{10, bottom + 5, 90, 30});
    closeButton->setTitle("Close");
    closeButton->addTarget(self, &DeviceWallCompareMaximizedViewController::close, ui::ControlEvent::TouchUpInside);
    auto addButton = add<ui::Button>(loader, view, ui::Rect{110, bottom + 5, 120, 30});
    addButton->setTitle("Add Device");
    addButton->addTarget(self, &DeviceWallCompareMaximizedViewController::addButtonTapped,
                         ui::ControlEvent::TouchUpInside);
    auto cartButton = add<ui::Button>(loader, view, ui::Rect{width - 45, bottom + 5, 25, 25});
    // A flexible top margin keeps the buttons at their distance from the bottom edge when the
    // view's height changes.
    for (const auto& b : {closeButton, addButton, cartButton}) b->setAutoresizingMask(ui::FlexibleTopMargin);
    screen.addButton = addButton;
    screen.cartButton = cartButton;
    // One controller answers for both views, so its callbacks have to tell them apart by the view
    // passed in.
    for (const auto& v : {strip, pages}) {
        v->setDataSource(self);
        v->setDelegate(self);
    }
    screen.pageTitleCollectionView = strip;
    screen.pageCollectionView = pages;
    return view;
}

// Constructed during static initialisation, before any scene can be asked for. The factory makes
// the controller and buildTray fills it, so the two types must stay in step.
const ui::StoryboardRegistrar trayScene(
    kBoard, "compare", {[](ui::NibLoader& loader) { return loader.make<DeviceWallCompareViewController>(); }, buildTray, {}});
const ui::StoryboardRegistrar fullComparisonScene(
    kBoard, "compareMaximized",
    {[](ui::NibLoader& loader) { return loader.make<DeviceWallCompareMaximizedViewController>(); }, buildFullComparison, {}});

}  // namespace

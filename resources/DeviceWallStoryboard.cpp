// Storyboard "InStoreDeviceWall": the device-wall root ("root") with its two containers, the
// device pane's navigation controller rooted in the account chooser, and the account cell. The
// device list, the compare tray and the full comparison are built in DeviceWallListScenes.cpp and
// DeviceWallCompareScenes.cpp. Also the device wall's bundle images.
#include "devicewall/DeviceWallChooseAccountViewController.h"
#include "devicewall/DeviceWallSplitViewController.h"
#include "resources/DeviceWallScenes.h"

#include "platform/device/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Storyboard.h"

namespace {

using devicewallscenes::add;
using devicewallscenes::addLabel;
using devicewallscenes::constant;
using devicewallscenes::placing;

constexpr const char* kBoard = "InStoreDeviceWall";
constexpr double kHeadingHeight = 76;

// Copies the device rectangle field by field, because the device layer and the UI layer have
// separate Rect types. Both scene builders below take their starting size from it.
ui::Rect screenBounds() {
    dev::Rect b = dev::Screen::mainScreen().bounds();
    return {b.x, b.y, b.width, b.height};
}

// The static_cast is unchecked and holds only because the "root" registration below creates a
// DeviceWallSplitViewController for this builder. The builder makes the two containers, gives them
// constraints, installs the layout that reads those constraints, publishes all of them on the
// controller and then embeds the child scenes.
ui::ViewRef buildRoot(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& root = static_cast<DeviceWallSplitViewController&>(controller);
    auto view = loader.make<ui::View>(screenBounds());
    view->setBackgroundColor(ui::Color::whiteColor());
    // Read once, at build time, and used as the starting value for the tray's frame, height and
    // top. On a 320 by 568 screen the tray starts at {0, 568, 320, 568}, one full screen down, so
    // it lies just below the visible area while the pane fills it.
    const double height = view->bounds().height();
    auto top = add<ui::View>(loader, view, view->bounds());
    auto bottom = add<ui::View>(loader, view, ui::Rect{0, height, view->bounds().width(), height});
    // Works as a gap below the pane: the layout subtracts it from the view's height. At 0 the pane
    // fills the view; at 100 on a 568-point view the pane is 468 high.
    auto topBottomSpacing = constant(loader, view, top, ui::LayoutAttribute::Bottom, 0, "topViewBottomSpacing");
    auto bottomHeight = constant(loader, view, bottom, ui::LayoutAttribute::Height, height, "bottomViewHeight");
    auto bottomTopSpacing = constant(loader, view, bottom, ui::LayoutAttribute::Top, height, "bottomViewTopSpacing");
    // The lambda's parameters are matched to the items by position. The three constraints share
    // one type, so swapping two of them in either list still compiles and lays the wrong values
    // out.
    view->setLayoutFunction(placing(
        [](ui::View& v, ui::View& pane, ui::View& tray, ui::LayoutConstraint& paneBottom, ui::LayoutConstraint& trayHeight,
           ui::LayoutConstraint& trayTop) {
            const double width = v.bounds().width();
            pane.setFrame({0, 0, width, v.bounds().height() - paneBottom.constant()});
            // The tray's top and height come from the constants alone, not from the view's bounds.
            // If the view changes height, the tray keeps its old place and size until those
            // constants are changed too.
            tray.setFrame({0, trayTop.constant(), width, trayHeight.constant()});
        },
        top, bottom, topBottomSpacing, bottomHeight, bottomTopSpacing));
    root.topView = top;
    root.bottomView = bottom;
    // The controller shares the same constraint objects that the layout reads, so a constant set
    // through these outlets shows up in the next layout pass. A different constraint object
    // assigned here would have no effect on the layout.
    root.topViewBottomSpacing = topBottomSpacing;
    root.bottomViewHeight = bottomHeight;
    root.bottomViewTopSpacing = bottomTopSpacing;
    loader.embed(bottom, "compare", "compare");
    // The scene name has to match the "DeviceWallSplitNav" registration at the end of this file;
    // the last argument is a separate identifier for the embedding.
    loader.embed(top, "DeviceWallSplitNav", "device");
    return view;
}

// Builds the account chooser's view. The controller is both the grid's data source and delegate
// and the Cancel button's target, so the unchecked cast must agree with the type created in the
// "chooseAccount" registration.
ui::ViewRef buildChooser(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& chooser = static_cast<DeviceWallChooseAccountViewController&>(controller);
    auto view = loader.make<ui::View>(screenBounds());
    view->setBackgroundColor(ui::Color::whiteColor());
    const double width = view->bounds().width();
    // The width leaves room for the Cancel button on the same row. At a width of 320 the heading
    // runs from 20 to 230 and the button from 240 to 300.
    auto heading = addLabel(loader, view, {20, 16, width - 110, 24}, devicewallscenes::kBoldFont, 16, "Shop Devices");
    auto subheading = addLabel(loader, view, {20, 44, width - 40, 20}, devicewallscenes::kMediumFont, 12,
                               "Choose the line you are shopping for");
    auto back = add<ui::Button>(loader, view, ui::Rect{width - 80, 16, 60, 24});
    back->setTitle("Cancel");
    back->setTitleColor(ui::Color::colorWithRed(0.2, 0.2, 0.2, 1));
    back->addTarget(chooser.selfAs<DeviceWallChooseAccountViewController>(), &DeviceWallChooseAccountViewController::close,
                    ui::ControlEvent::TouchUpInside);

    auto layout = ui::CollectionViewFlowLayout::layout();
    // Scales the 20-point side inset of a 320-point screen with the actual width: 320 gives 20,
    // 375 gives about 23.4. It is computed once here and does not follow a later change of width.
    const double inset = 20 * width / 320;
    layout->setSectionInset({10, inset, 10, inset});
    // The grid starts at 76, which leaves 12 points under the subheading that ends at 64.
    auto grid = add<ui::CollectionView>(loader, view, ui::Rect{0, kHeadingHeight, width, view->bounds().height() - kHeadingHeight},
                                        layout);
    grid->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    grid->setBackgroundColor(ui::Color::whiteColor());
    // The first name is the nib registered at the bottom of this file; "cell" is the reuse
    // identifier under which the data source has to ask for it.
    grid->registerNib("DeviceWallAccountCell", "cell");
    grid->setDataSource(chooser.selfAs<DeviceWallChooseAccountViewController>());
    grid->setDelegate(chooser.selfAs<DeviceWallChooseAccountViewController>());

    chooser.collectionView = grid;
    chooser.hideForExplore = {heading, subheading};
    chooser.backBtn = back;
    return view;
}

// Builds the cell at a design size of 280 by 100. The frames given here are starting values: the
// layout function below replaces them on each pass, and at the design size it gives the same
// positions, apart from line heights taken from the fonts.
void buildAccountCell(ui::NibLoader& loader) {
    auto cell = loader.make<DeviceWallAccountCell>(ui::Rect{0, 0, 280, 100});
    cell->setBackgroundColor(ui::Color::whiteColor());
    const ui::ViewRef& content = cell->contentView();
    content->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto image = add<InStoreWebImageView>(loader, content, ui::Rect{10, 20, 60, 60});
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto name = addLabel(loader, content, {80, 20, 190, 20}, devicewallscenes::kBoldFont, 15);
    auto mdn = addLabel(loader, content, {80, 42, 190, 16}, devicewallscenes::kMediumFont, 12);
    auto contract = addLabel(loader, content, {80, 60, 190, 16}, devicewallscenes::kMediumFont, 12);
    auto upgrade = add<ui::Button>(loader, content, ui::Rect{170, 60, 100, 30});
    upgrade->setTitle("Upgrade");
    upgrade->setBackgroundColor(ui::Color::colorWithRed(0.929, 0.110, 0.141, 1));
    upgrade->setTitleColor(ui::Color::whiteColor());
    // A tap on the button selects the account like a tap anywhere on the cell.
    upgrade->setUserInteractionEnabled(false);

    // Each starting constant repeats the matching frame value above, so the first layout does not
    // move the parts. Keep the two in step when changing either.
    auto imageWidth = constant(loader, content, image, ui::LayoutAttribute::Width, 60, "imageWidth");
    auto upgradeWidth = constant(loader, content, upgrade, ui::LayoutAttribute::Width, 100, "upgradeWidth");
    auto upgradeHeight = constant(loader, content, upgrade, ui::LayoutAttribute::Height, 30, "upgradeHeight");
    auto nameTop = constant(loader, content, name, ui::LayoutAttribute::Top, 20, "nameTopSpacing");
    // Items and lambda parameters pair up by position, and the last four are all plain
    // LayoutConstraints. A changed order there is not caught by the compiler.
    content->setLayoutFunction(placing(
        [](ui::View& v, ui::View& picture, ui::Label& nameLabel, ui::Label& mdnLabel, ui::Label& contractLabel,
           ui::Button& button, ui::LayoutConstraint& pictureWidth, ui::LayoutConstraint& buttonWidth,
           ui::LayoutConstraint& buttonHeight, ui::LayoutConstraint& top) {
            const ui::Rect b = v.bounds();
            // One constant drives both sides, so the picture stays square and vertically centred.
            // With 60 in a 100-point cell its top is (100 - 60) / 2 = 20.
            const double side = pictureWidth.constant();
            picture.setFrame({10, (b.height() - side) / 2, side, side});
            // The 20 is the picture's 10-point left margin plus a 10-point gap. In a 280-point
            // cell with a side of 60, the text starts at 80 and is 280 - 80 - 10 = 190 wide.
            const double x = 20 + side, textWidth = b.width() - x - 10;
            // A label may have no font, for instance when the named face can't be loaded, so a
            // fixed height stands in for the line height.
            const double nameHeight = nameLabel.font() ? nameLabel.font()->lineHeight() : 20;
            nameLabel.setFrame({x, top.constant(), textWidth, nameHeight});
            const double mdnHeight = mdnLabel.font() ? mdnLabel.font()->lineHeight() : 16;
            mdnLabel.setFrame({x, top.constant() + nameHeight + 2, textWidth, mdnHeight});
            // Reuses mdnHeight because both labels were given the same face and size. If their
            // fonts come to differ, this label needs a height of its own.
            contractLabel.setFrame({x, top.constant() + nameHeight + mdnHeight + 4, textWidth, mdnHeight});
            button.setFrame({b.width() - buttonWidth.constant() - 10, b.height() - buttonHeight.constant() - 10,
                             buttonWidth.constant(), buttonHeight.constant()});
        },
        image, name, mdn, contract, upgrade, imageWidth, upgradeWidth, upgradeHeight, nameTop));

    cell->image = image;
    cell->nameLabel = name;
    cell->mdnLabel = mdn;
    cell->contractLabel = contract;
    cell->upgradeButton = upgrade;
    cell->imageWidth = imageWidth;
    cell->upgradeWidth = upgradeWidth;
    cell->upgradeHeight = upgradeHeight;
    cell->nameTopSpacing = nameTop;
    // The builder returns nothing, so adding the cell as a top-level object is how it reaches
    // whoever loads the nib.
    loader.addTopLevel(cell);
}

// These namespace-scope objects are constructed during static initialisation. The lambdas run only
// when a scene is asked for, so the order of the registrations in this file does not matter to
// scenes that refer to each other.
const ui::StoryboardRegistrar rootScene(
    kBoard, "root", {[](ui::NibLoader& loader) { return loader.make<DeviceWallSplitViewController>(); }, buildRoot, {}});
// The navigation controller gets its root at creation, by instantiating the chooser scene from
// inside this factory. It has no view builder of its own, hence the nullptr.
const ui::StoryboardRegistrar paneScene(kBoard, "DeviceWallSplitNav",
                                        {[](ui::NibLoader& loader) {
                                             return loader.make<DeviceWallSplitNavViewController>(
                                                 loader.instantiate("chooseAccount"));
                                         },
                                         nullptr,
                                         {}});
const ui::StoryboardRegistrar chooserScene(
    kBoard, "chooseAccount",
    {[](ui::NibLoader& loader) { return loader.make<DeviceWallChooseAccountViewController>(); }, buildChooser, {}});
const ui::NibRegistrar accountCell("DeviceWallAccountCell", buildAccountCell);

}  // namespace

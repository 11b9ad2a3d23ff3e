// Scene "deviceWall" of storyboard "InStoreDeviceWall": the tabbed device list (title strip above
// the paging view, and the close-compare button over both), with the nibs of its title cell, its
// tab page and the device tile.
#include "devicewall/DeviceWallDeviceCell.h"
#include "devicewall/DeviceWallDevicesViewController.h"
#include "devicewall/DeviceWallPagesCell.h"
#include "resources/DeviceWallScenes.h"

#include "platform/device/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Storyboard.h"

#include <string>

namespace {

using devicewallscenes::add;
using devicewallscenes::addLabel;
using devicewallscenes::constant;
using devicewallscenes::placing;

// Builds the device list's scene and the three nibs it draws on: title cell, tab page and device
// tile. The list scene registers the title and page nibs by name, and the page in turn registers
// the tile, so loading runs from the outside in. Page and tile cells are targets of their own
// buttons, and the page also feeds its grid. Layout closures compute the frames from constraint
// constants that are also handed to the controller or cell, so changing a constant and laying out
// again moves the views.
constexpr double kStripHeight = 40;
constexpr double kSelectionBarHeight = 3;
// The 30-point filter button starts at 8, which leaves 8 points below it before the grid begins.
constexpr double kFilterBarHeight = 46;
constexpr double kLoadingHeight = 40;
// Measured for a 320-point wide screen; the page scales the width in proportion when it works out
// its side insets.
constexpr double kTileWidth = 290, kTileHeight = 120;
constexpr std::size_t kPriceRows = 2;

ui::ColorRef red() { return ui::Color::colorWithRed(0.929, 0.110, 0.141, 1); }

// A horizontal strip or paging view with no room between its items.
std::shared_ptr<ui::CollectionView> addHorizontal(ui::NibLoader& loader, const ui::ViewRef& parent, const ui::Rect& frame) {
    auto layout = ui::CollectionViewFlowLayout::layout();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    // Both spacings are zero so that full-width pages stay in line with the paging steps; a gap
    // would add up from page to page.
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    auto view = add<ui::CollectionView>(loader, parent, frame, layout);
    view->setBackgroundColor(ui::Color::whiteColor());
    view->showsHorizontalScrollIndicator = false;
    return view;
}

// The cast is unchecked and relies on listScene pairing this builder with a factory for the same
// controller. The close button is added last and so lies over both collection views.
ui::ViewRef buildList(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& list = static_cast<DeviceWallDevicesViewController&>(controller);
    dev::Rect screen = dev::Screen::mainScreen().bounds();
    auto view = loader.make<ui::View>(ui::Rect{0, 0, screen.width, screen.height});
    view->setBackgroundColor(ui::Color::whiteColor());
    const double width = view->bounds().width();

    auto strip = addHorizontal(loader, view, {0, 0, width, kStripHeight});
    strip->registerNib("DeviceWallPageTitleCell", "cell");
    auto pages = addHorizontal(loader, view, {0, kStripHeight, width, view->bounds().height() - kStripHeight});
    pages->setPagingEnabled(true);
    pages->registerNib("DeviceWallPagesCell", "cell");
    auto self = list.selfAs<DeviceWallDevicesViewController>();
    // The list controller serves the strip and the pages alike, so its callbacks must go by the
    // view they are given.
    for (const auto& v : {strip, pages}) {
        v->setDataSource(self);
        v->setDelegate(self);
    }
    // Over the device pane while the half tray is up: a tap above the tray closes it.
    auto close = add<ui::Button>(loader, view, view->bounds());
    close->accessibilityIdentifier = "closeCompare";
    // The button is as large as the whole view, so if it were visible from the start it would take
    // the taps meant for the list.
    close->setHidden(true);
    close->addTarget(self, &DeviceWallDevicesViewController::closeCompare, ui::ControlEvent::TouchUpInside);

    auto bottom = constant(loader, view, pages, ui::LayoutAttribute::Bottom, 0, "pageCollectionViewBottom");
    view->setLayoutFunction(placing(
        [](ui::View& v, ui::View& titles, ui::View& paging, ui::View& closeButton, ui::LayoutConstraint& space) {
            const ui::Rect b = v.bounds();
            titles.setFrame({0, 0, b.width(), kStripHeight});
            // A positive constant lifts the bottom edge: in a view 568 high, 0 gives the pages 528
            // points and 44 gives them 484.
            paging.setFrame({0, kStripHeight, b.width(), b.height() - kStripHeight - space.constant()});
            closeButton.setFrame(b);
        },
        strip, pages, close, bottom));

    list.pageTitleCollectionView = strip;
    list.pageCollectionView = pages;
    list.closeCompareBtn = close;
    list.pageCollectionViewBottom = bottom;
    return view;
}

// Lays the cell out at 100 by 40 and leaves other sizes to the autoresizing masks, so it needs no
// layout closure. Label and bar share the height as 37 + 3.
void buildTitleCell(ui::NibLoader& loader) {
    auto cell = loader.make<DeviceWallPageTitleCell>(ui::Rect{0, 0, 100, kStripHeight});
    const ui::ViewRef& content = cell->contentView();
    content->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto label = addLabel(loader, content, {0, 0, 100, kStripHeight - kSelectionBarHeight}, devicewallscenes::kBoldFont, 14);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto bar = add<ui::View>(loader, content, ui::Rect{0, kStripHeight - kSelectionBarHeight, 100, kSelectionBarHeight});
    bar->setBackgroundColor(red());
    // The flexible top margin keeps the bar 3 points high at the cell's bottom edge, while its
    // width follows the title's.
    bar->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    cell->label = label;
    cell->selectionBar = bar;
    loader.addTopLevel(cell);
}

// The cell is data source and delegate of its own grid and target of its filter button, so each
// tab page runs its devices by itself. The grid, the empty notice and the loading bar are added in
// that order, each over the one before.
void buildPageCell(ui::NibLoader& loader) {
    dev::Rect screen = dev::Screen::mainScreen().bounds();
    // Matches the area the list scene gives its paging view at the start: the screen less the
    // title strip.
    auto cell = loader.make<DeviceWallPagesCell>(ui::Rect{0, 0, screen.width, screen.height - kStripHeight});
    const ui::ViewRef& content = cell->contentView();
    content->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    const double width = screen.width;

    auto filter = add<ui::Button>(loader, content, ui::Rect{width - 85, 8, 75, 30});
    filter->setTitle("Filter");
    filter->titleLabel()->setFont(ui::Font::fontWithName(devicewallscenes::kMediumFont, 13));
    filter->addTarget(cell, &DeviceWallPagesCell::presentFilterView, ui::ControlEvent::TouchUpInside);

    auto layout = ui::CollectionViewFlowLayout::layout();
    // Shares the room beside one scaled tile between both sides: 15 points at a width of 320,
    // about 17.6 at 375, where the tile is about 339.8 wide. The item width has to follow the same
    // scale for the column to fit between the insets.
    const double inset = (width - kTileWidth * width / 320) / 2;
    layout->setSectionInset({0, inset, 10, inset});
    // The height of 100 is a placeholder; the layout closure stretches the grid to the page's
    // bottom.
    auto grid = add<ui::CollectionView>(loader, content, ui::Rect{0, kFilterBarHeight, width, 100}, layout);
    grid->setBackgroundColor(ui::Color::whiteColor());
    grid->registerNib("DeviceWallDeviceCell", "cell");
    grid->setDataSource(cell);
    grid->setDelegate(cell);

    auto none = add<ui::View>(loader, content, ui::Rect{0, kFilterBarHeight, width, 100});
    // Opaque and given the same frame as the grid, so showing it covers the tiles without the grid
    // having to be hidden.
    none->setBackgroundColor(ui::Color::whiteColor());
    auto noneLabel = addLabel(loader, none, {20, 40, width - 40, 24}, devicewallscenes::kMediumFont, 14,
                              "No devices match your filters");
    noneLabel->setTextAlignment(ui::TextAlignment::Center);
    noneLabel->setAutoresizingMask(ui::FlexibleWidth);
    none->setHidden(true);

    auto loading = add<ui::View>(loader, content, ui::Rect{0, 0, width, kLoadingHeight});
    loading->setBackgroundColor(ui::Color::whiteColor());
    auto loadingLabel = addLabel(loader, loading, {20, 10, width - 40, 20}, devicewallscenes::kMediumFont, 12,
                                 "Loading more devices...");
    loadingLabel->setTextAlignment(ui::TextAlignment::Center);
    loadingLabel->setAutoresizingMask(ui::FlexibleWidth);

    auto filterWidth = constant(loader, content, filter, ui::LayoutAttribute::Width, 75, "filterBtnWidth");
    // Starts the bar out of sight. On a page 528 high, -40 puts its top at 528 - 40 + 40 = 528,
    // and a constant of 0 brings it up to 488.
    auto loadingBottom =
        constant(loader, content, loading, ui::LayoutAttribute::Bottom, -kLoadingHeight, "loadingViewBottomConstraint");
    content->setLayoutFunction(placing(
        [](ui::View& v, ui::View& button, ui::View& devices, ui::View& empty, ui::View& bar, ui::LayoutConstraint& buttonWidth,
           ui::LayoutConstraint& barBottom) {
            const ui::Rect b = v.bounds();
            // Anchored to the right edge with 10 points to spare, so a change of the width
            // constant moves the left edge: at a page width of 320, 75 gives x = 235.
            button.setFrame({b.width() - buttonWidth.constant() - 10, 8, buttonWidth.constant(), 30});
            const ui::Rect below{0, kFilterBarHeight, b.width(), b.height() - kFilterBarHeight};
            devices.setFrame(below);
            empty.setFrame(below);
            // A constant of 0 puts the bar's bottom on the page's; minus its height, just below it.
            bar.setFrame({0, b.height() - kLoadingHeight - barBottom.constant(), b.width(), kLoadingHeight});
        },
        filter, grid, none, loading, filterWidth, loadingBottom));

    cell->collectionView = grid;
    cell->filterBtn = filter;
    cell->filterBtnWidth = filterWidth;
    cell->noDevicesFoundView = none;
    cell->loadingView = loading;
    cell->loadingViewBottomConstraint = loadingBottom;
    // Handed over last, when the fields and the layout closure are in place.
    loader.addTopLevel(cell);
}

// Builds the tile at its 290 by 120 base size. The nine constraints start from values that
// reproduce the frames given here, and the cell gets them all, so it can resize picture, rating,
// plus mark and spacings without touching frames.
void buildTile(ui::NibLoader& loader) {
    auto cell = loader.make<DeviceWallDeviceCell>(ui::Rect{0, 0, kTileWidth, kTileHeight});
    cell->setBackgroundColor(ui::Color::whiteColor());
    const ui::ViewRef& content = cell->contentView();
    content->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto image = add<InStoreWebImageView>(loader, content, ui::Rect{10, 10, 70, 100});
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto name = addLabel(loader, content, {90, 12, 160, 30}, devicewallscenes::kBoldFont, 12);
    name->setNumberOfLines(2);
    auto stars = add<InStoreStarRatingView>(loader, content, ui::Rect{90, 52, 90, 15});
    std::vector<std::shared_ptr<ui::Label>> prices, contracts;
    // The rows start at 77 and 93, and the second ends at 109 within the 120-point tile. The 16.0
    // keeps the sum a double; an unsigned result would be a narrowing conversion inside the
    // braces.
    for (std::size_t k = 0; k < kPriceRows; ++k) {
        prices.push_back(addLabel(loader, content, {90, 77 + 16.0 * k, 70, 16}, devicewallscenes::kBoldFont, 12));
        contracts.push_back(addLabel(loader, content, {162, 77 + 16.0 * k, 118, 16}, devicewallscenes::kMediumFont, 8));
    }
    auto plus = add<ui::Button>(loader, content, ui::Rect{260, 10, 20, 20});
    plus->setImage(ui::Image::named(DeviceWallPagesCell::kPlusImage));
    // A 44-point touch area over the 20-point plus mark. It is added after the mark and carries
    // the action, so a tap near the mark counts as well.
    auto plusLarge = add<ui::Button>(loader, content, ui::Rect{kTileWidth - 44, 0, 44, 44});
    plusLarge->accessibilityIdentifier = "compare";
    plusLarge->addTarget(cell, &DeviceWallDeviceCell::addDeviceToCompare, ui::ControlEvent::TouchUpInside);

    using Attribute = ui::LayoutAttribute;
    auto plusWidth = constant(loader, content, plus, Attribute::Width, 20, "plusButtonWidth");
    auto plusHeight = constant(loader, content, plus, Attribute::Height, 20, "plusButtonHeight");
    auto imageWidth = constant(loader, content, image, Attribute::Width, 70, "imageWidth");
    auto imageHeight = constant(loader, content, image, Attribute::Height, 100, "imageHeight");
    auto ratingWidth = constant(loader, content, stars, Attribute::Width, 90, "ratingWidth");
    auto ratingHeight = constant(loader, content, stars, Attribute::Height, 15, "ratingHeight");
    // Measured from the tile's top, unlike the next two, which are gaps below the name and below
    // the rating. That is why the rating's constant is 10 although its frame starts at 52.
    auto nameTop = constant(loader, content, name, Attribute::Top, 12, "deviceNameTopSpacing");
    auto ratingTop = constant(loader, content, stars, Attribute::Top, 10, "ratingTopSpacing");
    auto pricingTop = constant(loader, content, prices.front(), Attribute::Top, 10, "pricingTopSpacing");
    // The price rows are captured as lists because their number comes from kPriceRows; weak
    // references keep the closure from holding the labels alive.
    std::vector<std::weak_ptr<ui::Label>> weakPrices(prices.begin(), prices.end()),
        weakContracts(contracts.begin(), contracts.end());
    // The views and constraints after the closure match its parameters by position. The nine
    // constraints share one type, so two swapped arguments would compile and simply lay the tile
    // out wrongly.
    content->setLayoutFunction(placing(
        [weakPrices, weakContracts](ui::View& v, ui::View& picture, ui::Label& title, ui::View& rating, ui::View& icon,
                                    ui::View& touchArea, ui::LayoutConstraint& pw, ui::LayoutConstraint& ph,
                                    ui::LayoutConstraint& iw, ui::LayoutConstraint& ih, ui::LayoutConstraint& rw,
                                    ui::LayoutConstraint& rh, ui::LayoutConstraint& nt, ui::LayoutConstraint& rt,
                                    ui::LayoutConstraint& pt) {
            const ui::Rect b = v.bounds();
            // Centred vertically: a picture 100 high in a tile of 120 starts at 10.
            picture.setFrame({10, (b.height() - ih.constant()) / 2, iw.constant(), ih.constant()});
            // The text column starts 10 points after the picture and ends 10 points before the
            // plus mark: with the starting constants x = 90 and the width is 290 - 90 - 20 - 20 =
            // 160.
            const double x = 20 + iw.constant(), textWidth = b.width() - x - pw.constant() - 20;
            icon.setFrame({b.width() - pw.constant() - 10, 10, pw.constant(), ph.constant()});
            touchArea.setFrame({b.width() - 44, 0, 44, 44});
            // Reserves two lines even for a short name, so the rating below does not shift from
            // tile to tile. Without a font 30 points stand in.
            const double nameHeight = title.font() ? 2 * title.font()->lineHeight() : 30;
            title.setFrame({x, nt.constant(), textWidth, nameHeight});
            // Each block hangs on the one above. With a name height of 30 the rating starts at 12
            // + 30 + 10 = 52 and the prices at 52 + 15 + 10 = 77.
            const double ratingY = nt.constant() + nameHeight + rt.constant();
            rating.setFrame({x, ratingY, rw.constant(), rh.constant()});
            double y = ratingY + rh.constant() + pt.constant();
            for (std::size_t k = 0; k < weakPrices.size() && k < weakContracts.size(); ++k) {
                auto price = weakPrices[k].lock();
                auto contract = weakContracts[k].lock();
                // Skips the row before y is advanced, so a row with a missing label leaves no gap
                // and the next one moves up.
                if (!price || !contract) continue;
                const double rowHeight = price->font() ? price->font()->lineHeight() : 16;
                price->setFrame({x, y, 70, rowHeight});
                // The 72 is the price's 70 points plus a gap of 2. At the base size the label runs
                // from 162 to 280, which leaves 10 points at the right edge.
                contract->setFrame({x + 72, y, b.width() - x - 82, rowHeight});
                y += rowHeight;
            }
        },
        image, name, stars, plus, plusLarge, plusWidth, plusHeight, imageWidth, imageHeight, ratingWidth, ratingHeight,
        nameTop, ratingTop, pricingTop));

    cell->image = image;
    cell->deviceName = name;
    cell->starRating = stars;
    // Prices and contracts keep the same order, so one index names the two labels of a row.
    cell->priceLabels.assign(weakPrices.begin(), weakPrices.end());
    cell->contractLabels.assign(weakContracts.begin(), weakContracts.end());
    cell->plusButton = plus;
    cell->plusButtonLarge = plusLarge;
    cell->plusButtonWidth = plusWidth;
    cell->plusButtonHeight = plusHeight;
    cell->imageWidth = imageWidth;
    cell->imageHeight = imageHeight;
    cell->ratingWidth = ratingWidth;
    cell->ratingHeight = ratingHeight;
    cell->deviceNameTopSpacing = nameTop;
    cell->ratingTopSpacing = ratingTop;
    cell->pricingTopSpacing = pricingTop;
    loader.addTopLevel(cell);
}

const ui::StoryboardRegistrar listScene(
    "InStoreDeviceWall", "deviceWall",
    {[](ui::NibLoader& loader) { return loader.make<DeviceWallDevicesViewController>(); }, buildList, {}});
// Nibs are found by these strings alone, so each must equal the name passed to registerNib. The
// title cell's name is also used by the full comparison's strip, so a change to that cell shows in
// both places.
const ui::NibRegistrar titleCell("DeviceWallPageTitleCell", buildTitleCell);
const ui::NibRegistrar pageCell("DeviceWallPagesCell", buildPageCell);
const ui::NibRegistrar tileCell("DeviceWallDeviceCell", buildTile);

}  // namespace

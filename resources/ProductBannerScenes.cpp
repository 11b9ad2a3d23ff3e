// Storyboards "InStoreProductBannerCard" and "InStoreProductBannerCardWall", scene
// "inStoreProductBanner": the product banner cards at their 320-point design size. The pager
// spans the top with the swatch column at its right edge and the page control over its foot;
// rating, maker, name, prices (or the three plan rows) and stock text follow below. The card lays
// its parts out at the design frames scaled to its width, the pager as tall as its height
// constraint says.
#include "catalogue/InStoreProductBannerView.h"
#include "catalogue/InStoreProductBannerViewWall.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Storyboard.h"

#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The width that every design frame in this file assumes. layOut divides the card's real width by
// it to get the scale.
constexpr double kWidth = 320;
// Taken from the view class, so that the design frames and the card's own code start from the same
// pager height.
constexpr double kPager = InStoreProductBannerView::kPagerHeight;
constexpr double kStoreHeight = 445, kWallHeight = 480;

// How a part of the card follows the card's size.
enum class Fit {
    Card,    // the whole card (the design-size view)
    Pager,   // the full width, as tall as the height constraint says
    Above,   // over the pager: the design frame scaled
    Below,   // under the pager: scaled, and moved down with the pager's foot
};
// The view is held weakly because the list ends up inside the card's layout function, which should
// not keep a removed view alive. The design frame is never overwritten: each layout scales from it
// afresh, so rounding does not build up over repeated resizes.
struct Part {
    std::weak_ptr<ui::View> view;
    ui::Rect design;
    Fit fit;
};
using Placed = std::vector<Part>;

// One grey value serves for red, green and blue; the default 0.2 is the darker text, and callers
// pass 0.4 for secondary lines.
ui::LabelRef label(ui::NibLoader& loader, const char* font, double size, double grey = 0.2) {
    auto l = loader.make<ui::Label>();
    l->setFont(ui::Font::fontWithName(font, size));
    l->setTextColor(ui::Color::colorWithRed(grey, grey, grey, 1));
    return l;
}

// Both cell types are held through the base pointer, so the outlets are filled by the same code
// for the store and the wall.
ui::CollectionViewCellRef pagerCell(bool wall) {
    std::shared_ptr<InStoreProductBannerCell> cell;
    if (wall) cell = std::make_shared<InStoreProductBannerCellWall>();
    else cell = std::make_shared<InStoreProductBannerCell>();
    cell->backgroundImage = std::make_shared<ui::ImageView>(cell->contentView()->bounds());
    // Aspect fit shows the whole picture without cropping, whatever the shape of the pager.
    cell->backgroundImage->setContentMode(ui::ContentMode::ScaleAspectFit);
    cell->backgroundImage->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    cell->contentView()->addSubview(cell->backgroundImage);
    return cell;
}

// The cell is 34 points square, as wide as the swatch strip, so the strip shows a single column.
ui::CollectionViewCellRef swatchCell(bool wall) {
    std::shared_ptr<InStoreSKUCollectionCell> cell;
    if (wall) cell = std::make_shared<InStoreSKUCollectionCellWall>(ui::Rect{0, 0, 34, 34});
    else cell = std::make_shared<InStoreSKUCollectionCell>(ui::Rect{0, 0, 34, 34});
    cell->setBackgroundView(std::make_shared<ui::View>());
    cell->shadowView = std::make_shared<ui::View>(ui::Rect{0, 0, 34, 34});
    cell->shadowView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    cell->contentView()->addSubview(cell->shadowView);
    // Added after shadowView, so it is drawn over it; swapping the two would hide the selection
    // view behind the shadow view wherever that one is opaque.
    cell->selecteView = std::make_shared<ui::View>(ui::Rect{0, 0, 34, 34});
    cell->selecteView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    cell->contentView()->addSubview(cell->selecteView);
    return cell;
}

// The parts both cards share, placed on `card`; returns the design frames of what it placed.
template <class Card>
Placed buildCommonParts(ui::NibLoader& loader, const std::shared_ptr<Card>& card, bool wall, double height) {
    Placed placed;
    // Sets the frame, adds the view to the card and records it for layOut in one step. The order
    // of calls is also the stacking order: the strip and the page control must come after the
    // pager, or the pager would cover them.
    auto place = [&](const ui::ViewRef& view, ui::Rect frame, Fit fit) {
        view->setFrame(frame);
        card->addSubview(view);
        placed.push_back({view, frame, fit});
    };

    auto layoutView = loader.make<ui::View>(ui::Rect{0, 0, kWidth, height});
    // This view spans the whole card, so it is kept from taking touches.
    layoutView->setUserInteractionEnabled(false);
    place(layoutView, {0, 0, kWidth, height}, Fit::Card);

    auto pagerLayout = ui::CollectionViewFlowLayout::layout();
    pagerLayout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    // Paging moves by the pager's full width, so cells of that width must touch each other. At 320
    // wide the third page starts at 640; a spacing of 10 would put its cell at 660 and each
    // further page would drift more.
    pagerLayout->setMinimumLineSpacing(0);
    pagerLayout->setMinimumInteritemSpacing(0);
    auto pager = loader.make<ui::CollectionView>(ui::Rect{0, 0, kWidth, kPager}, pagerLayout);
    pager->setPagingEnabled(true);
    pager->setBackgroundColor(ui::Color::whiteColor());
    // The flag is captured by value because the factory is called after this function has
    // returned. The strip uses the same identifier "cell", which does not clash because each
    // collection view keeps its own registrations.
    pager->registerNib(ui::CollectionView::CellFactory([wall] { return pagerCell(wall); }), "cell");
    place(pager, {0, 0, kWidth, kPager}, Fit::Pager);

    auto stripLayout = ui::CollectionViewFlowLayout::layout();
    stripLayout->setMinimumLineSpacing(6);
    auto strip = loader.make<ui::CollectionView>(ui::Rect{276, 10, 34, 190}, stripLayout);
    strip->setBackgroundColor(ui::Color::clearColor());
    strip->registerNib(ui::CollectionView::CellFactory([wall] { return swatchCell(wall); }), "cell");
    // The strip ends at 276 + 34 = 310, 10 points short of the right edge, and scales with the
    // card because it lies over the pager.
    place(strip, {276, 10, 34, 190}, Fit::Above);

    auto control = loader.make<ui::PageControl>();
    place(control, {0, 295, kWidth, 20}, Fit::Above);

    auto rating = loader.make<ui::View>();
    place(rating, {15, 333, 81, 25}, Fit::Below);
    auto maker = label(loader, "OrvaneSorel-Book", 10, 0.4);
    place(maker, {15, 358, 250, 14}, Fit::Below);
    auto name = label(loader, "OrvaneSorel-Bold", 14);
    name->setNumberOfLines(2);
    place(name, {15, 374, 290, 20}, Fit::Below);

    // The constant is the pager's height. layOut reads it on every pass, and the card holds the
    // same constraint, so a change to the constant moves everything placed as Fit::Below.
    auto pagerHeight = loader.constraint(card, pager, ui::LayoutAttribute::Height, nullptr,
                                         ui::LayoutAttribute::NotAnAttribute, kPager, "collectionViewHeight");

    // The wall card is used through its base type here, so one set of calls wires both cards. The
    // pager and the strip share this data source and delegate, whose methods must therefore check
    // which of the two is asking.
    const std::shared_ptr<InStoreProductBannerView> self = card;
    pager->setDataSource(self);
    pager->setDelegate(self);
    strip->setDataSource(self);
    strip->setDelegate(self);
    control->addTarget(self, &InStoreProductBannerView::pageChange, ui::ControlEvent::ValueChanged);

    card->layoutView = layoutView;
    card->bannerCollectionView = pager;
    card->SKUCollectionView = strip;
    card->pageControl = control;
    card->ratingView = rating;
    card->skuCompanyNameLable = maker;
    card->skuNameLable = name;
    card->collectionViewHeight = pagerHeight;
    return placed;
}

// Design frames scaled to the card's width; what lies below the pager follows its height.
void layOut(const Placed& placed, const std::weak_ptr<ui::LayoutConstraint>& pagerHeight, ui::View& card) {
    // A card 480 wide gives f = 1.5, so the strip's x of 276 becomes 414 and its width of 34
    // becomes 51.
    const double f = card.bounds().width() / kWidth;
    auto constraint = pagerHeight.lock();
    // The constraint's constant is used as it is, not multiplied by f, so whoever sets it must
    // give the height in the card's real points. The design height is scaled only when the
    // constraint is gone.
    const double pager = constraint ? constraint->constant() : kPager * f;
    for (const Part& part : placed) {
        auto view = part.view.lock();
        // A view that no longer exists is skipped, and the rest are still laid out.
        if (!view) continue;
        const ui::Rect& d = part.design;
        switch (part.fit) {
            case Fit::Card: view->setFrame(card.bounds()); break;
            case Fit::Pager: view->setFrame({0, 0, card.bounds().width(), pager}); break;
            case Fit::Above: view->setFrame({d.x() * f, d.y() * f, d.width() * f, d.height() * f}); break;
            case Fit::Below:
                // Only the distance from the pager's foot is scaled. At f = 1, a pager 40 points
                // shorter than the design moves the rating from y 333 to 293, and the lines under
                // it move up by the same 40.
                view->setFrame({d.x() * f, pager + (d.y() - kPager) * f, d.width() * f, d.height() * f});
                break;
        }
    }
}

// Controller and Card must be a matching pair, and `wall` must agree with them: it picks the
// height and the cell types, while Card picks the price layout.
template <class Controller, class Card>
ui::ViewRef buildBanner(ui::ViewController& controller, ui::NibLoader& loader, bool wall) {
    const double height = wall ? kWallHeight : kStoreHeight;
    auto root = loader.make<ui::View>(ui::Rect{0, 0, kWidth, height});
    auto card = loader.make<Card>(ui::Rect{0, 0, kWidth, height});
    card->setBackgroundColor(ui::Color::whiteColor());
    card->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(card);
    Placed placed = buildCommonParts(loader, card, wall, height);
    // Adds to the list that buildCommonParts returned. Everything placed from here on lies under
    // the pager, so the fit is fixed.
    auto place = [&](const ui::ViewRef& view, ui::Rect frame) {
        view->setFrame(frame);
        card->addSubview(view);
        placed.push_back({view, frame, Fit::Below});
    };

    // Both cards get the price and discount outlets, but only the store card places these two
    // labels; the wall card shows the three plan rows in their stead.
    auto price = label(loader, "OrvaneSorel-Bold", 14);
    auto discount = label(loader, "OrvaneSorel-Bold", 14);
    auto stock = label(loader, "OrvaneSorel-Book", 11, 0.4);
    card->skuPriceLable = price;
    card->skuDiscountLable = discount;
    card->skuInStockLable = stock;
    // Decided at compile time: the branch not taken is discarded, so the plan labels need to exist
    // only on the wall view.
    if constexpr (std::is_same_v<Card, InStoreProductBannerViewWall>) {
        // Caption over price, three plans side by side.
        const char* const captionFont = "OrvaneSorel-Book";
        struct Row {
            ui::LabelRef caption, price;
            double x;
        };
        // Columns start 100 apart and are 95 wide: 15 to 110, 115 to 210 and 215 to 310, which
        // leaves 5 between them and 10 at the right edge.
        Row rows[] = {{label(loader, captionFont, 10, 0.4), label(loader, "OrvaneSorel-Bold", 14), 15},
                      {label(loader, captionFont, 10, 0.4), label(loader, "OrvaneSorel-Bold", 14), 115},
                      {label(loader, captionFont, 10, 0.4), label(loader, "OrvaneSorel-Bold", 14), 215}};
        for (Row& row : rows) {
            // The caption ends at 414 and its price runs from 416 to 436, clear of the stock text
            // at 442.
            place(row.caption, {row.x, 400, 95, 14});
            place(row.price, {row.x, 416, 95, 20});
        }
        // Outlets are matched to columns by index, so reordering the rows above means reordering
        // these lines too.
        card->orvaneTABOPriceStaticLabel = rows[0].caption;
        card->orvaneTABOPriceLabel = rows[0].price;
        card->fullPriceStaticLabel = rows[1].caption;
        card->fullPriceLabel = rows[1].price;
        card->contractPriceStaticLabel = rows[2].caption;
        card->contractPriceLabel = rows[2].price;
        place(stock, {15, 442, 290, 16});
    } else {
        place(price, {15, 398, 90, 20});
        place(discount, {110, 398, 90, 20});
        place(stock, {15, 420, 290, 16});
    }

    // Weak, so that the card's own layout function does not keep the constraint alive.
    std::weak_ptr<ui::LayoutConstraint> pagerHeight = card->collectionViewHeight;
    // The list is copied into the function here, so every part must be placed before this line;
    // one added later would keep its design frame when the card is resized.
    card->setLayoutFunction([placed, pagerHeight](ui::View& v) { layOut(placed, pagerHeight, v); });
    // An unchecked cast: it relies on the registrations below, where the factory makes the same
    // controller type that buildBanner is given.
    static_cast<Controller&>(controller).instoreProductBannerView = card;
    return root;
}

// The controller type appears twice, in the factory and in the builder, and the two must stay the
// same.
const ui::StoryboardRegistrar storeBanner(
    "InStoreProductBannerCard", "inStoreProductBanner",
    {[](ui::NibLoader& loader) { return loader.make<InStoreProductBannerViewController>(); },
     [](ui::ViewController& c, ui::NibLoader& l) {
         return buildBanner<InStoreProductBannerViewController, InStoreProductBannerView>(c, l, false);
     },
     {}});

// The scene name equals the store's; the storyboard name is what tells the two apart.
const ui::StoryboardRegistrar wallBanner(
    "InStoreProductBannerCardWall", "inStoreProductBanner",
    {[](ui::NibLoader& loader) { return loader.make<InStoreProductBannerViewControllerWall>(); },
     [](ui::ViewController& c, ui::NibLoader& l) {
         return buildBanner<InStoreProductBannerViewControllerWall, InStoreProductBannerViewWall>(c, l, true);
     },
     {}});

}  // namespace

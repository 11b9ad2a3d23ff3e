// Storyboard "InStorePromotionsCards". Scene "InStorePromotionsCards": the promotions card at its
// design size (290 x 230, the layout view): the heading over the paged carousel and its page
// control. A page (the carousel's "cell") has its background picture and two layouts: texts and
// button in the left half, or texts against the right edge (their width and trailing space, and
// the button's size, set by constraints) with the button under them. Scene
// "PromotionProtectionController": the protection plan screen with its request button.
#include "instore/InStorePromotionsCardsView.h"
#include "instore/InStoreStyle.h"
#include "instore/PromotionProtectionController.h"
#include "resources/HomeCardLayout.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/Storyboard.h"

#include <vector>

namespace {

// Two scenes are built here. For the promotions card, the builder stacks heading, carousel and
// page control, makes the card the carousel's data source and delegate, and passes makePromotion
// as the page maker. Each page carries both layouts at once, one over the other, and the cell
// receives the handles of both. The left layout scales purely with the page's bounds, while the
// right one takes its column and button size from constraints the cell can change. The protection
// screen is independent of all this and sized from the screen bounds.
constexpr double kWidth = 290, kHeadingHeight = 30, kCarouselHeight = 180, kPageControlHeight = 20;
// The three stacked parts add up to 30 + 180 + 20 = 230, so changing one of them changes the
// card's design height and its scaling.
constexpr double kHeight = kHeadingHeight + kCarouselHeight + kPageControlHeight;
constexpr double kMargin = 15, kLeftTextWidth = 140;
constexpr double kButtonWidth = 104, kButtonHeight = 37, kRightTextWidth = 160, kRightTrailing = 16;

// No text colour is set here, so a page label starts with the label's default colour. It has no
// frame until its layout function runs.
ui::LabelRef pageLabel(const char* face, double size, int lines) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::fontWithName(face, size));
    label->setNumberOfLines(lines);
    return label;
}

// The buttons of both layouts report to the same cell method. The title is left unset.
ui::ButtonRef pageButton(const std::shared_ptr<InStorePromotionsCardsCell>& cell) {
    auto button = std::make_shared<ui::Button>();
    button->setBackgroundColor(InStoreStyle::red());
    button->setTitleColor(ui::Color::whiteColor());
    button->titleLabel()->setFont(ui::Font::fontWithName("OrvaneSorel-Medium", 13));
    button->addTarget(cell, &InStorePromotionsCardsCell::onPressButton, ui::ControlEvent::TouchUpInside);
    return button;
}

// Pins one attribute of the item to a plain number: there is no second item and the multiplier is
// 1. The handle is returned so that the cell can change the constant later.
ui::LayoutConstraintRef constant(const ui::ViewRef& holder, const ui::ViewRef& item, ui::LayoutAttribute attribute,
                                 double value) {
    auto c = ui::LayoutConstraint::constraintWithItem(item, attribute, ui::LayoutRelation::Equal, nullptr,
                                                      ui::LayoutAttribute::NotAnAttribute, 1, value);
    holder->addConstraint(c);
    return c;
}

// Each call adds a layer above those already on the page, so the order of the calls decides which
// layout lies on top.
ui::ViewRef fullLayer(const ui::ViewRef& page) {
    auto view = std::make_shared<ui::View>(page->bounds());
    view->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    page->addSubview(view);
    return view;
}

// Top and height of the title, subtitle and description rows at the design height.
struct Row {
    double top, height;
};
// Indexed in step with the texts vector of both layouts: title 14 to 36, subtitle 38 to 64,
// description 66 to 110. A new text needs an entry here, or the loops would read past the end.
constexpr Row kRows[] = {{14, 22}, {38, 26}, {66, 44}};

// Both arguments are the same cell: the reference is for filling in its fields, the shared pointer
// for the button's target.
void buildLeftLayout(InStorePromotionsCardsCell& cell, const std::shared_ptr<InStorePromotionsCardsCell>& self,
                     const ui::ViewRef& page) {
    auto layout = fullLayer(page);
    auto title = pageLabel("OrvaneSorel-Bold", 15, 1), subtitle = pageLabel("OrvaneSorel-Medium", 17, 1),
         description = pageLabel("OrvaneSorel-Book", 12, 3);
    auto button = pageButton(self);
    for (const ui::ViewRef& part : std::vector<ui::ViewRef>{title, subtitle, description, button}) layout->addSubview(part);
    // Weak handles, because the layout view stores the function and should not hold its own
    // subviews through it.
    std::vector<std::weak_ptr<ui::View>> texts{title, subtitle, description};
    std::weak_ptr<ui::View> weakButton = button;
    layout->setLayoutFunction([texts, weakButton](ui::View& view) {
        const ui::Rect b = view.bounds();
        // Horizontal and vertical scales are independent. On a page of 580 x 180 the texts start
        // at x = 30 and are 280 wide, while their tops and heights stay as designed.
        const double sx = b.width() / kWidth, sy = b.height() / kCarouselHeight;
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (auto text = texts[i].lock())
                text->setFrame({kMargin * sx, kRows[i].top * sy, kLeftTextWidth * sx, kRows[i].height * sy});
        // Placed from the bottom edge, with 18 design points under it: 180 - 55 = 125 at the
        // design height, 15 below the description. The name b2 avoids hiding the bounds b, which
        // the same statement reads.
        if (auto b2 = weakButton.lock())
            b2->setFrame({kMargin * sx, b.height() - (kButtonHeight + 18) * sy, kButtonWidth * sx, kButtonHeight * sy});
    });
    cell.leftLayout = layout;
    cell.leftTitleLabel = title;
    cell.leftTsubtitleLabel = subtitle;
    cell.leftDescriptionLabel = description;
    cell.btnLeft = button;
}

void buildRightLayout(InStorePromotionsCardsCell& cell, const std::shared_ptr<InStorePromotionsCardsCell>& self,
                      const ui::ViewRef& page) {
    auto layout = fullLayer(page);
    auto title = pageLabel("OrvaneSorel-Bold", 15, 1), subtitle = pageLabel("OrvaneSorel-Medium", 17, 1),
         description = pageLabel("OrvaneSorel-Book", 12, 3);
    auto button = pageButton(self);
    for (const ui::ViewRef& part : std::vector<ui::ViewRef>{title, subtitle, description, button}) layout->addSubview(part);
    // The title's constraints stand for the whole text column. The trailing constant is a positive
    // distance from the right edge, because the layout function subtracts it from the page width.
    auto trailing = constant(layout, title, ui::LayoutAttribute::Trailing, kRightTrailing);
    auto width = constant(layout, title, ui::LayoutAttribute::Width, kRightTextWidth);
    auto buttonWidth = constant(layout, button, ui::LayoutAttribute::Width, kButtonWidth);
    auto buttonHeight = constant(layout, button, ui::LayoutAttribute::Height, kButtonHeight);

    // The subtitle and the description share the title's column; the button sits under them.
    std::vector<std::weak_ptr<ui::View>> texts{title, subtitle, description};
    std::weak_ptr<ui::View> weakButton = button;
    std::weak_ptr<ui::LayoutConstraint> weakTrailing = trailing, weakWidth = width, weakButtonWidth = buttonWidth,
                                        weakButtonHeight = buttonHeight;
    // The default capture copies only the names used in the body, which are the weak handles.
    // Using title or button directly in here would silently capture a strong reference.
    layout->setLayoutFunction([=](ui::View& view) {
        auto t = weakTrailing.lock();
        auto w = weakWidth.lock();
        auto bw = weakButtonWidth.lock();
        auto bh = weakButtonHeight.lock();
        // The column and the button need all four values, so if one constraint is gone the old
        // frames stay.
        if (!t || !w || !bw || !bh) return;
        const ui::Rect b = view.bounds();
        // At the design size x = 290 - 16 - 160 = 114. Only the vertical direction is scaled here;
        // the trailing space, the text width and the button size are taken as the constraints give
        // them, so they stay at design values on a larger page until their constants change.
        const double sy = b.height() / kCarouselHeight, x = b.width() - t->constant() - w->constant();
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (auto text = texts[i].lock()) text->setFrame({x, kRows[i].top * sy, w->constant(), kRows[i].height * sy});
        // The button starts at the same x as the texts. Its height comes unscaled from the
        // constraint while the 18 under it scales: 180 - 37 - 18 = 125 at the design size, level
        // with the left button.
        if (auto b2 = weakButton.lock())
            b2->setFrame({x, b.height() - bh->constant() - 18 * sy, bw->constant(), bh->constant()});
    });
    cell.rightLayout = layout;
    cell.titleLabel = title;
    cell.subtitleLabel = subtitle;
    cell.descriptionLabel = description;
    cell.addToCartBtn = button;
    cell.titleTrailing = trailing;
    cell.titleWidth = width;
    cell.addToCartWidth = buttonWidth;
    cell.addToCartHeight = buttonHeight;
}

ui::CollectionViewCellRef makePromotion() {
    auto cell = std::make_shared<InStorePromotionsCardsCell>(ui::Rect{0, 0, kWidth, kCarouselHeight});
    const ui::ViewRef& page = cell->contentView();
    auto background = homecards::pageBackground(page);
    // The background's size starts equal to the page and is kept in two constraints on the page,
    // whose handles let the cell resize the picture.
    cell->imageViewWidth = constant(page, background, ui::LayoutAttribute::Width, kWidth);
    cell->imageViewHeight = constant(page, background, ui::LayoutAttribute::Height, kCarouselHeight);
    cell->backgroundImage = background;
    // The right layout is built second, so its layer lies above the left one, and both lie above
    // the background.
    buildLeftLayout(*cell, cell, page);
    buildRightLayout(*cell, cell, page);
    return cell;
}

ui::ViewRef buildPromotions(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& container = static_cast<InStorePromotionsCardsViewController&>(controller);
    auto root = loader.make<ui::View>(ui::Rect{0, 0, kWidth, kHeight});
    // Gets no autoresizing mask, unlike the card, because it stands for the 290 x 230 design size
    // rather than for visible content; it is hidden and holds no subviews. The controller receives
    // it next to the card.
    auto layoutView = loader.make<ui::View>(root->bounds());
    layoutView->setHidden(true);
    root->addSubview(layoutView);
    auto card = loader.make<InStorePromotionsCardsView>(root->bounds());
    card->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    card->setBackgroundColor(ui::Color::whiteColor());
    root->addSubview(card);

    // The frames stack without gaps: heading 0 to 30, carousel 30 to 210, page control 210 to 230.
    // They are named because the scaling layout below needs the same rectangles as the design
    // frames.
    const ui::Rect headingFrame{kMargin, 0, kWidth - 2 * kMargin, kHeadingHeight},
        carouselFrame{0, kHeadingHeight, kWidth, kCarouselHeight},
        pagesFrame{0, kHeadingHeight + kCarouselHeight, kWidth, kPageControlHeight};
    auto heading = homecards::label(loader, headingFrame, "OrvaneSorel-Medium", 16);
    heading->setText("Promotions");
    auto carousel = homecards::pagedStrip(loader, carouselFrame, makePromotion);
    auto pages = loader.make<ui::PageControl>(pagesFrame);
    pages->pageIndicatorTintColor = InStoreStyle::lightGrey();
    pages->currentPageIndicatorTintColor = InStoreStyle::red();
    for (const ui::ViewRef& part : std::vector<ui::ViewRef>{heading, carousel, pages}) card->addSubview(part);
    // The card gets this handle so that it can read or change the carousel's height, which starts
    // at 180.
    auto carouselHeight = loader.constraint(card, carousel, ui::LayoutAttribute::Height, nullptr,
                                            ui::LayoutAttribute::NotAnAttribute, kCarouselHeight,
                                            "collectionViewHeightConstraint");
    homecards::layOutScaled(card, {kWidth, kHeight},
                            {{heading, headingFrame}, {carousel, carouselFrame}, {pages, pagesFrame}});
    // A change made on the page control reaches the card through pageChange, while the carousel
    // reports to the card as its delegate.
    pages->addTarget(card, &InStorePromotionsCardsView::pageChange, ui::ControlEvent::ValueChanged);
    carousel->setDataSource(card);
    carousel->setDelegate(card);

    card->titleLabel = heading;
    card->promoCollectionView = carousel;
    card->pageControl = pages;
    card->collectionViewHeightConstraint = carouselHeight;
    container.inStorePromotionsCardsView = card;
    container.layoutView = layoutView;
    return root;
}

ui::ViewRef buildProtection(ui::ViewController& controller, ui::NibLoader& loader) {
    // The cast is unchecked and relies on the scene's registrar creating a
    // PromotionProtectionController for this builder.
    auto& screen = static_cast<PromotionProtectionController&>(controller);
    const ui::Rect bounds = ui::screenBounds();
    auto root = loader.make<ui::View>(ui::Rect{{0, 0}, bounds.size});
    root->setBackgroundColor(ui::Color::whiteColor());
    // The 20 on each side is also the x of both parts, so the three numbers must change together.
    // A screen 320 wide gives 280.
    const double width = bounds.width() - 2 * 20;
    auto text = homecards::label(loader, {20, 30, width, 80}, "OrvaneSorel-Book", 14, 4);
    text->setText("Protect your device against loss, theft, damage and breakdown. A specialist can tell you more.");
    root->addSubview(text);
    // The text ends at y = 110, so the button starts 20 below it.
    auto request = loader.make<ui::Button>(ui::Rect{20, 130, width, 44});
    request->setTitle("Request a Specialist");
    request->setTitleColor(ui::Color::whiteColor());
    request->setBackgroundColor(InStoreStyle::red());
    root->addSubview(request);
    request->addTarget(screen.selfAs<PromotionProtectionController>(), &PromotionProtectionController::onSpecialist,
                       ui::ControlEvent::TouchUpInside);
    screen.requestBtn = request;
    return root;
}

// Both scenes share one storyboard name and differ only in the second. In each entry the factory
// must create the type its builder casts to.
const ui::StoryboardRegistrar promotionsScene(
    "InStorePromotionsCards", "InStorePromotionsCards",
    {[](ui::NibLoader& loader) { return loader.make<InStorePromotionsCardsViewController>(); }, buildPromotions, {}});
const ui::StoryboardRegistrar protectionScene(
    "InStorePromotionsCards", "PromotionProtectionController",
    {[](ui::NibLoader& loader) { return loader.make<PromotionProtectionController>(); }, buildProtection, {}});

}  // namespace

// Storyboard "InStoreExplore": the explore start screen "ExploreHome" (the Explore tab's root) and
// the explore zone screen "ExploreZone" it pushes. Both have the top bar's placeholder at the top.
//
// ExploreHome: the title, subtitle and description over the start button, then the zone strip in
// its container, between two shading images at its ends. ExploreZone: the not-in-zone message at
// the back and, over it, the cards view with the zone's title and caption, the card stack and its
// page control.
#include "instore/InStoreExploreViewController.h"
#include "instore/InStoreExploreZoneViewController.h"
#include "instore/topBarController.h"
#include "instore/cardStackView.h"
#include "services/InStoreWebImageView.h"

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr const char* kStoryboard = "InStoreExplore";
// The height reserved for the top bar on both screens; their content starts directly below it.
constexpr double kTopBarHeight = 40, kInset = 16;
// Design values for a 320-point screen; the screens scale the constants.
constexpr double kTopViewHeight = 190, kStripHeight = 140, kStackWidth = 260, kStackHeight = 300;
constexpr double kShadeWidth = 24, kPageControlHeight = 20, kZoneTitlesHeight = 64;

ui::ColorRef darkGrey() { return ui::Color::colorWithRed(0.2, 0.2, 0.2, 1); }

// Creates a centred dark-grey label and adds it to its parent. The flexible width keeps the side
// insets fixed, so the text stays centred when the parent gets wider.
ui::LabelRef makeLabel(ui::NibLoader& loader, const ui::ViewRef& parent, const ui::Rect& frame, const char* font,
                       double size) {
    auto label = loader.make<ui::Label>(frame);
    label->setFont(ui::Font::fontWithName(font, size));
    label->setTextColor(darkGrey());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setAutoresizingMask(ui::FlexibleWidth);
    parent->addSubview(label);
    return label;
}

// Reserves the top bar's space and returns the view so that each screen can keep it as its
// topBarContainer. Only the width follows the root; the height stays at 40.
std::shared_ptr<topBarContainerController> makeTopBarPlaceholder(ui::NibLoader& loader, const ui::ViewRef& root) {
    auto placeholder = loader.make<topBarContainerController>(ui::Rect{0, 0, root->bounds().width(), kTopBarHeight});
    placeholder->setAutoresizingMask(ui::FlexibleWidth);
    root->addSubview(placeholder);
    return placeholder;
}

// Builds the start screen as a scroll view holding two blocks, the top view and the strip's
// container. The cast is unchecked and depends on the "ExploreHome" registration creating this
// controller type.
ui::ViewRef buildExploreHome(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& screen = static_cast<InStoreExploreViewController&>(controller);
    const ui::Rect bounds = ui::screenBounds();
    const double width = bounds.width();
    // Uses the screen's size but a zero origin, since the root's children are placed in its own
    // coordinates.
    auto root = loader.make<ui::View>(ui::Rect{{0, 0}, bounds.size});
    root->setBackgroundColor(ui::Color::whiteColor());
    auto placeholder = makeTopBarPlaceholder(loader, root);

    auto scroll = loader.make<ui::ScrollView>(ui::Rect{0, kTopBarHeight, width, bounds.height() - kTopBarHeight});
    scroll->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(scroll);

    auto top = loader.make<ui::View>(ui::Rect{0, 0, width, kTopViewHeight});
    scroll->addSubview(top);
    auto title = makeLabel(loader, top, {kInset, 16, width - 2 * kInset, 26}, "OrvaneSorel-Bold", 20);
    auto subtitle = makeLabel(loader, top, {kInset, 46, width - 2 * kInset, 20}, "OrvaneSorel-Medium", 14);
    auto description = makeLabel(loader, top, {kInset, 70, width - 2 * kInset, 54}, "OrvaneSorel-Book", 12);
    description->setNumberOfLines(0);
    // At the design height of 190 the button spans 134 to 174. That leaves 10 points below the
    // description, which ends at 124, and 16 points to the bottom of the top view.
    auto start = loader.make<ui::Button>(ui::Rect{(width - 200) / 2, kTopViewHeight - 56, 200, 40});
    start->setTitle("Start Exploring");
    start->setTitleColor(ui::Color::whiteColor());
    start->setBackgroundColor(ui::Color::colorWithRed(0.929, 0.110, 0.141, 1));
    // Flexible margins on both sides keep the button centred, and the flexible top margin keeps it
    // 16 points above the bottom edge when the top view's height changes.
    start->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin);
    top->addSubview(start);

    // Twenty points taller than the strip, which sits at y 10 and so has 10 points free above and
    // below.
    auto container = loader.make<ui::View>(ui::Rect{0, kTopViewHeight, width, kStripHeight + 20});
    scroll->addSubview(container);
    auto strip = loader.make<ui::CollectionView>(ui::Rect{0, 10, width, kStripHeight});
    strip->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    strip->setBackgroundColor(ui::Color::whiteColor());
    strip->showsHorizontalScrollIndicator = false;
    // The strip keeps this factory and runs it whenever it needs a new cell, possibly long after
    // the build. It therefore captures nothing and uses make_shared: a captured loader reference
    // could be dangling by then.
    strip->registerNib(ui::CollectionView::CellFactory([] {
                           // The parts add up to the cell's size with 4-point margins: the width
                           // is 4 + 99 + 4 = 107, and the image ends at 108, the name runs from
                           // 110 to 132, and 4 points remain below it.
                           auto item = std::make_shared<CarouselItem>(ui::Rect{0, 0, 107, 136});
                           auto box = std::make_shared<ui::View>(item->contentView()->bounds());
                           box->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
                           item->contentView()->addSubview(box);
                           auto image = std::make_shared<ui::ImageView>(ui::Rect{4, 4, 99, 104});
                           image->setContentMode(ui::ContentMode::ScaleAspectFill);
                           image->setClipsToBounds(true);
                           image->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
                           box->addSubview(image);
                           auto name = std::make_shared<ui::Label>(ui::Rect{4, 110, 99, 22});
                           name->setFont(ui::Font::fontWithName("OrvaneSorel-Medium", 12));
                           name->setTextAlignment(ui::TextAlignment::Center);
                           // The name keeps its height and its distance to the bottom, while the
                           // image above takes up any change in the cell's height.
                           name->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
                           box->addSubview(name);
                           // The cell's own outlets need setting here, because whoever fills the
                           // cell reaches the views through them.
                           item->box = box;
                           item->imageView = image;
                           item->bottomTitle = name;
                           return item;
                       }),
                       CarouselItem::kReuseIdentifier);
    container->addSubview(strip);
    // Both shades are added after the strip, so they lie over its ends. They cover the container's
    // full height of 160, not just the strip's 140.
    auto shadeLeft = loader.make<ui::ImageView>(ui::Rect{0, 0, kShadeWidth, kStripHeight + 20});
    shadeLeft->setImage(ui::Image::named("Explore-Carousel-Shade-Left"));
    // The flexible right margin holds this shade to the left edge; the other one has a flexible
    // left margin and so stays at the right edge.
    shadeLeft->setAutoresizingMask(ui::FlexibleHeight | ui::FlexibleRightMargin);
    container->addSubview(shadeLeft);
    auto shadeRight = loader.make<ui::ImageView>(ui::Rect{width - kShadeWidth, 0, kShadeWidth, kStripHeight + 20});
    shadeRight->setImage(ui::Image::named("Explore-Carousel-Shade-Right"));
    shadeRight->setAutoresizingMask(ui::FlexibleHeight | ui::FlexibleLeftMargin);
    container->addSubview(shadeRight);

    // The single source for the top view's height. The layout function below reads it for the top
    // view, the container's centre and the content size, so changing this constant moves all three
    // together.
    auto topHeight = loader.constraint(scroll, top, ui::LayoutAttribute::Height, nullptr,
                                       ui::LayoutAttribute::NotAnAttribute, kTopViewHeight, "topViewHeight");
    std::weak_ptr<ui::View> weakTop = top, weakContainer = container;
    std::weak_ptr<ui::LayoutConstraint> weakHeight = topHeight;
    // The strip's container keeps the size the screen gives it; only its place follows the top.
    scroll->setLayoutFunction([weakTop, weakContainer, weakHeight](ui::View& view) {
        // The views and the constraint are locked before anything is moved. If one of them is
        // gone, the pass is skipped as a whole rather than leaving a half-updated layout.
        auto t = weakTop.lock();
        auto c = weakContainer.lock();
        auto h = weakHeight.lock();
        if (!t || !c || !h) return;
        const double w = view.bounds().width();
        t->setFrame({0, 0, w, h->constant()});
        // Moves the container by its centre so that its size is left alone. With a constant of 190
        // the centre is 190 + 80 = 270, and a 160-point container spans 190 to 350. The offset
        // uses the design height, so a container of another height spreads evenly around the same
        // centre.
        c->setCenter({w / 2, h->constant() + (kStripHeight + 20) / 2});
        // The cast holds because this function is installed on a ScrollView. With the design
        // values the content is 190 + 140 + 20 = 350 points high; taller screens show it without
        // vertical scrolling.
        static_cast<ui::ScrollView&>(view).setContentSize({w, h->constant() + kStripHeight + 20});
    });

    auto self = screen.selfAs<InStoreExploreViewController>();
    start->addTarget(self, &InStoreExploreViewController::onStartExplore, ui::ControlEvent::TouchUpInside);
    screen.topBarContainer = placeholder;
    screen.labelTitle = title;
    screen.labelSubtitle = subtitle;
    screen.lableDescription = description;
    screen.collectionView = strip;
    screen.scrollView = scroll;
    screen.containerCollection = container;
    screen.overlayImgLeft = shadeLeft;
    screen.overlayImgRight = shadeRight;
    // The same object that the layout function locks, so the screen changes the layout by setting
    // its constant rather than by replacing it.
    screen.topViewHeight = topHeight;
    return root;
}

// Builds two full-size layers below the top bar: the not-in-zone message and, above it, the cards
// view. Each has its own outlet, so the screen can show one or the other. The cast depends on the
// "ExploreZone" registration in the same way as on the start screen.
ui::ViewRef buildExploreZone(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& screen = static_cast<InStoreExploreZoneViewController&>(controller);
    const ui::Rect bounds = ui::screenBounds();
    const double width = bounds.width();
    auto root = loader.make<ui::View>(ui::Rect{{0, 0}, bounds.size});
    root->setBackgroundColor(ui::Color::whiteColor());
    auto placeholder = makeTopBarPlaceholder(loader, root);
    // Both layers use this one rectangle, so the cards view covers the message completely while it
    // is visible.
    const ui::Rect content{0, kTopBarHeight, width, bounds.height() - kTopBarHeight};

    // The not-in-zone message, behind the cards view.
    auto notInZone = loader.make<ui::View>(content);
    notInZone->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(notInZone);
    // The picture is 200 high, and the message's labels start 16 points below it, at 216.
    auto picture = loader.make<InStoreWebImageView>(ui::Rect{0, 0, width, 200});
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->setAutoresizingMask(ui::FlexibleWidth);
    notInZone->addSubview(picture);
    auto notTitle = makeLabel(loader, notInZone, {kInset, 216, width - 2 * kInset, 26}, "OrvaneSorel-Bold", 20);
    auto notSubtitle = makeLabel(loader, notInZone, {kInset, 246, width - 2 * kInset, 20}, "OrvaneSorel-Medium", 14);
    auto notDescription = makeLabel(loader, notInZone, {kInset, 272, width - 2 * kInset, 80}, "OrvaneSorel-Book", 12);
    notDescription->setNumberOfLines(0);

    auto cards = loader.make<ui::View>(content);
    cards->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(cards);
    // Has to be the first subview of the cards view, since the captions and the stacks must lie on
    // top of it.
    auto background = loader.make<ui::View>(cards->bounds());
    background->setBackgroundColor(ui::Color::colorWithRed(0.95, 0.95, 0.95, 1));
    background->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    cards->addSubview(background);
    auto caption = makeLabel(loader, cards, {kInset, 6, width - 2 * kInset, 16}, "OrvaneSorel-Medium", 11);
    caption->setText("YOU ARE EXPLORING");
    auto title = makeLabel(loader, cards, {kInset, 22, width - 2 * kInset, 24}, "OrvaneSorel-Bold", 18);
    auto subtitle = makeLabel(loader, cards, {kInset, 46, width - 2 * kInset, 18}, "OrvaneSorel-Book", 12);
    // Made directly rather than through makeLabel, because it needs a fixed width in the corner.
    // It ends 6 points from the right edge (width - 40 + 34), and the flexible left margin keeps
    // it there.
    auto zoneType = loader.make<ui::Label>(ui::Rect{width - 40, 6, 34, 14});
    zoneType->setFont(ui::Font::systemFontOfSize(9));
    zoneType->setAutoresizingMask(ui::FlexibleLeftMargin);
    cards->addSubview(zoneType);

    // Centred below the zone's titles: on a 320-point screen x is (320 - 260) / 2 = 30 and y is
    // 64.
    auto stack1 = loader.make<cardStackView>(ui::Rect{(width - kStackWidth) / 2, kZoneTitlesHeight, kStackWidth, kStackHeight});
    auto stack2 = loader.make<cardStackView>(stack1->frame());
    // The second stack goes in first so that the first one lies over it. That agrees with
    // activeCardStack starting out as stack1 further down.
    cards->addSubview(stack2);
    cards->addSubview(stack1);
    auto pages = loader.make<ui::PageControl>(ui::Rect{0, kZoneTitlesHeight + kStackHeight, width, kPageControlHeight});
    pages->pageIndicatorTintColor = ui::Color::lightGrayColor();
    pages->currentPageIndicatorTintColor = ui::Color::colorWithRed(0.929, 0.110, 0.141, 1);
    // The dots only show the position; taps on them do not change the page.
    pages->setUserInteractionEnabled(false);
    cards->addSubview(pages);
    auto description = makeLabel(loader, cards, {kInset, kZoneTitlesHeight + kStackHeight + kPageControlHeight,
                                                 width - 2 * kInset, 30},
                                 "OrvaneSorel-Book", 11);
    description->setText("Swipe the cards to see what this zone has for you.");
    // Both stacks point at one page control, so it shows whatever was last written to it by either
    // of them.
    stack1->stackPageControl = pages;
    stack2->stackPageControl = pages;

    // The width and height constraints name only the first stack, but the layout function applies
    // their constants to both.
    auto stackWidth = loader.constraint(cards, stack1, ui::LayoutAttribute::Width, nullptr,
                                        ui::LayoutAttribute::NotAnAttribute, kStackWidth, "cardStackWidth");
    auto stackHeight = loader.constraint(cards, stack1, ui::LayoutAttribute::Height, nullptr,
                                         ui::LayoutAttribute::NotAnAttribute, kStackHeight, "cardStackHeight");
    std::weak_ptr<ui::View> w1 = stack1, w2 = stack2, wPages = pages, wDescription = description;
    std::weak_ptr<ui::LayoutConstraint> wWidth = stackWidth, wHeight = stackHeight;
    cards->setLayoutFunction([w1, w2, wPages, wDescription, wWidth, wHeight](ui::View& view) {
        auto s1 = w1.lock();
        auto s2 = w2.lock();
        auto p = wPages.lock();
        auto d = wDescription.lock();
        auto cw = wWidth.lock();
        auto ch = wHeight.lock();
        // All views and constraints have to be alive, or the pass does nothing; the parts depend
        // on each other's positions.
        if (!s1 || !s2 || !p || !d || !cw || !ch) return;
        const double w = view.bounds().width();
        // Everything below follows from this rectangle. With constants of 300 by 346 in a
        // 375-point view, x is 37.5 and the bottom edge is 64 + 346 = 410, so the page control
        // goes to 410 and the description to 430.
        const ui::Rect stack{(w - cw->constant()) / 2, kZoneTitlesHeight, cw->constant(), ch->constant()};
        s1->setFrame(stack);
        // The two stacks get identical frames, so swapping which one is in front does not shift
        // the cards.
        s2->setFrame(stack);
        p->setFrame({0, stack.maxY(), w, kPageControlHeight});
        d->setFrame({kInset, stack.maxY() + kPageControlHeight, w - 2 * kInset, 30});
    });

    screen.topBarContainer = placeholder;
    screen.cardStack1 = stack1;
    screen.cardStack2 = stack2;
    screen.activeCardStack = stack1;
    // The screen resizes the stacks through these constants. Frames set on the stacks directly
    // would be overwritten by the next layout pass.
    screen.cardStackWidth = stackWidth;
    screen.cardStackHeight = stackHeight;
    screen.cardsView = cards;
    screen.cardsViewBackground = background;
    screen.displayTitle = title;
    screen.displaySubtitle = subtitle;
    // This outlet is the small fixed caption above the title, not the zone's name; the larger
    // title line is displayTitle.
    screen.zoneLabel = caption;
    // The small 9-point label in the top right corner.
    screen.beaconId = zoneType;
    screen.lableDescription = description;
    screen.notInZoneTitle = notTitle;
    screen.notInZoneSubtitle = notSubtitle;
    screen.notInZoneDescription = notDescription;
    screen.notInZoneImageView = picture;
    return root;
}

// The factory and the builder belong together: the builder casts to the type that the factory
// creates, so changing one requires changing the other.
const ui::StoryboardRegistrar homeScene(
    kStoryboard, "ExploreHome",
    {[](ui::NibLoader& loader) { return loader.make<InStoreExploreViewController>(); }, buildExploreHome, {}});

// Both scenes share the storyboard name and differ in their identifier, which is what tells them
// apart when one is requested.
const ui::StoryboardRegistrar zoneScene(
    kStoryboard, "ExploreZone",
    {[](ui::NibLoader& loader) { return loader.make<InStoreExploreZoneViewController>(); }, buildExploreZone, {}});

}  // namespace

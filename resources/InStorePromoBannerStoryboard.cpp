// Storyboard "instorepromobanner", scene "instorepromobanner": the promo banner card at its design
// size (320 x 160): the paged strip fills it, the page control lies over its foot. A page (the
// strip's "cell") has its background picture and two text sets, the left one starting at the
// page's left edge and the right one ending at its right edge, each text as wide as its width
// constraint says, the store hours by a clock under the description. Also the clock picture.
#include "instore/InStorePromoBannerView.h"
#include "resources/HomeCardLayout.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

#include <vector>

namespace {

// The scene builder puts a paged strip and a page control into the banner and makes the banner the
// strip's data source and delegate. The strip is given makePage as its page maker, which lays two
// text sets over one background and copies their handles into the cell's fields. In a text set the
// widths come from constraints the cell can change, while a layout function derives the positions
// from those widths and the page's bounds. Pages are built without the loader, since makePage
// receives none.
constexpr double kWidth = 320, kHeight = 160, kPageControlHeight = 20;
// Margin and text width add up to 160, half the design width, so at the start the left set ends
// where the right set begins.
constexpr double kTextMargin = 15, kTextWidth = 145, kClockSide = 16, kClockGap = 4;
constexpr const char* kClockImage = "Icon-Clock-White-16-Normal";

// Rows of a text set: top and height at the design height.
struct TextRow {
    double top, height;
};
// At the design height the rows cover 18 to 60, 62 to 84, 86 to 126 and 130 to 150, so they do not
// overlap one another.
constexpr TextRow kTitleRow{18, 42}, kSubtitleRow{62, 22}, kDescriptionRow{86, 40}, kHoursRow{130, 20};

// Carries the handles from makeTextSet to makePage, which copies them into the cell. hoursWidth
// measures hoursView, the clock and text together, not the hours label alone.
struct TextSet {
    ui::ViewRef layout;
    ui::LabelRef title, subtitle, description, hours;
    ui::ViewRef hoursView;
    ui::ImageViewRef clock;
    ui::LayoutConstraintRef titleWidth, subtitleWidth, descriptionWidth, hoursWidth;
};

// The constraint has no second item, so the width is simply its constant, 145 at first. Each text
// gets its own constraint, so one can be widened without the others.
ui::LayoutConstraintRef widthOf(const ui::ViewRef& holder, const ui::ViewRef& item) {
    auto width = ui::LayoutConstraint::constraintWithItem(item, ui::LayoutAttribute::Width, ui::LayoutRelation::Equal,
                                                          nullptr, ui::LayoutAttribute::NotAnAttribute, 1, kTextWidth);
    holder->addConstraint(width);
    return width;
}

ui::LabelRef pageLabel(const char* face, double size, int lines) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::fontWithName(face, size));
    label->setTextColor(ui::Color::whiteColor());
    label->setNumberOfLines(lines);
    return label;
}

// One text set over the whole page; `rightAligned` sets its texts against the right edge.
TextSet makeTextSet(const ui::ViewRef& page, bool rightAligned) {
    TextSet set;
    // Both sets cover the full page and lie over one another; only the x computed in the layout
    // function puts them on different sides.
    set.layout = std::make_shared<ui::View>(page->bounds());
    set.layout->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    page->addSubview(set.layout);
    set.title = pageLabel("OrvaneSorel-Bold", 18, 2);
    set.subtitle = pageLabel("OrvaneSorel-Medium", 14, 1);
    set.description = pageLabel("OrvaneSorel-Book", 11, 3);
    set.hoursView = std::make_shared<ui::View>();
    // A top of 2 centres the 16-point clock in the 20-point hours row.
    set.clock = std::make_shared<ui::ImageView>(ui::Rect{0, 2, kClockSide, kClockSide});
    set.clock->setImage(ui::Image::named(kClockImage));
    set.hours = pageLabel("OrvaneSorel-Book", 11, 1);
    set.hoursView->addSubview(set.clock);
    set.hoursView->addSubview(set.hours);
    // The clock and the hours label are left out because they already sit in hoursView and move
    // with it.
    for (const ui::ViewRef& part : std::vector<ui::ViewRef>{set.title, set.subtitle, set.description, set.hoursView})
        set.layout->addSubview(part);
    set.titleWidth = widthOf(set.layout, set.title);
    set.subtitleWidth = widthOf(set.layout, set.subtitle);
    set.descriptionWidth = widthOf(set.layout, set.description);
    set.hoursWidth = widthOf(set.layout, set.hoursView);

    using Part = std::pair<std::weak_ptr<ui::View>, std::pair<std::weak_ptr<ui::LayoutConstraint>, TextRow>>;
    // Each part travels with its own width constraint and row, so the layout loop needs no special
    // cases. The handles are weak because the function is stored in the layout view and should not
    // keep the parts alive.
    std::vector<Part> parts{{set.title, {set.titleWidth, kTitleRow}},
                            {set.subtitle, {set.subtitleWidth, kSubtitleRow}},
                            {set.description, {set.descriptionWidth, kDescriptionRow}},
                            {set.hoursView, {set.hoursWidth, kHoursRow}}};
    std::weak_ptr<ui::View> weakHours = set.hours;
    set.layout->setLayoutFunction([parts, rightAligned, weakHours](ui::View& view) {
        const ui::Rect b = view.bounds();
        // Only tops and heights scale with the page. At height 320 the title moves to 36 and
        // becomes 84 high, but its width stays 145 until its constraint changes.
        const double sy = b.height() / kHeight;
        for (const auto& [weakPart, widthAndRow] : parts) {
            auto part = weakPart.lock();
            auto width = widthAndRow.first.lock();
            if (!part || !width) continue;
            const double w = width->constant();
            // A right-hand text keeps its right edge fixed and grows to the left: width 145 on a
            // 320 page gives x = 160, width 200 gives x = 105.
            const double x = rightAligned ? b.width() - kTextMargin - w : kTextMargin;
            part->setFrame({x, widthAndRow.second.top * sy, w, widthAndRow.second.height * sy});
        }
        // This must follow the loop, because it reads the bounds the hours view has just been
        // given. With a width of 145 the text starts at 20, after the clock and its gap, and gets
        // the remaining 125.
        if (auto hours = weakHours.lock())
            if (auto row = hours->superview()) {
                const double x = kClockSide + kClockGap;
                hours->setFrame({x, 0, row->bounds().width() - x, row->bounds().height()});
            }
    });
    return set;
}

ui::CollectionViewCellRef makePage() {
    auto cell = std::make_shared<InStorePromoBannerCell>(ui::Rect{0, 0, kWidth, kHeight});
    const ui::ViewRef& page = cell->contentView();
    // The background is created before the text sets, whose layers are added to the page
    // afterwards and so lie over it.
    auto background = homecards::pageBackground(page);
    const TextSet left = makeTextSet(page, false), right = makeTextSet(page, true);

    cell->backgroundImage = background;
    cell->leftLayout = left.layout;
    cell->leftTitle = left.title;
    cell->leftSubtitle = left.subtitle;
    cell->leftDescription = left.description;
    cell->leftStoreTimes = left.hours;
    cell->leftStoreTimeView = left.hoursView;
    cell->leftClock = left.clock;
    cell->leftTitleWidth = left.titleWidth;
    cell->leftSubtitleWidth = left.subtitleWidth;
    cell->leftDescriptionWidth = left.descriptionWidth;
    cell->leftStoreTimeViewWidth = left.hoursWidth;
    cell->rightLayout = right.layout;
    cell->rightTitle = right.title;
    cell->rightSubtitle = right.subtitle;
    cell->rightDescription = right.description;
    cell->rightStoreTimes = right.hours;
    cell->rightStoreTimeView = right.hoursView;
    cell->rightClock = right.clock;
    cell->rightTitleWidth = right.titleWidth;
    cell->rightSubtitleWidth = right.subtitleWidth;
    cell->rightDescriptionWidth = right.descriptionWidth;
    cell->rightStoreTimeViewWidth = right.hoursWidth;
    return cell;
}

ui::ViewRef buildBanner(ui::ViewController& controller, ui::NibLoader& loader) {
    // Unchecked cast, valid because the registrar below pairs this builder with a factory for the
    // same controller type.
    auto& container = static_cast<InStorePromoBannerViewController&>(controller);
    auto root = loader.make<ui::View>(ui::Rect{0, 0, kWidth, kHeight});
    auto banner = loader.make<InStorePromoBannerView>(root->bounds());
    banner->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(banner);

    auto strip = homecards::pagedStrip(loader, banner->bounds(), makePage);
    strip->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    banner->addSubview(strip);
    // Added after the strip so that it is drawn over it. The flexible top margin keeps it at the
    // foot with its height unchanged: if the banner grows to 200, it moves from y = 140 to 180.
    auto pages = loader.make<ui::PageControl>(ui::Rect{0, kHeight - kPageControlHeight, kWidth, kPageControlHeight});
    pages->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    banner->addSubview(pages);

    strip->setDataSource(banner);
    strip->setDelegate(banner);
    banner->promoBannerCollectionView = strip;
    banner->pageControl = pages;
    container.inStorePromoBannerView = banner;
    return root;
}

const ui::StoryboardRegistrar bannerScene(
    "instorepromobanner", "instorepromobanner",
    {[](ui::NibLoader& loader) { return loader.make<InStorePromoBannerViewController>(); }, buildBanner, {}});

}  // namespace

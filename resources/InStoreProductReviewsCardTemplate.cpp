// Nib "InStoreProductReviewsCardTemplate": the reviews card at its 320-point design size: icon,
// title and description at the top, then one row per category (title, bar, score). The rows are
// placed from three constraints the card scales: each row's height, the bars' width and their
// height. A clear button over the card is its cardTouched action.
#include "catalogue/InStoreProductReviewsCardView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

#include <array>

namespace {

// The builder creates the header with fixed frames but leaves the category rows without any,
// because a layout function places them from the card's current width and the constants of three
// constraints. Those constraints are attached to the first row only, yet the function reads them
// for all four rows, so changing one constant moves or resizes every row at the next layout. The
// views and the constraints are then stored in the card's fields, and the card is handed to the
// loader as a top-level object.
constexpr double kWidth = 320, kHeight = 190;
// Four rows of 26 from 78 end at 182, which leaves 8 below them in the 190 design height.
constexpr double kRowsTop = 78, kRowHeight = 26, kBarWidth = 125, kBarHeight = 12;
// The title column ends at 15 + 110 = 125, 5 short of the bar. The score column has no x of its
// own: it follows the bar's current width.
constexpr double kTitleX = 15, kTitleWidth = 110, kBarX = 130, kScoreWidth = 40;

// The label comes back without a frame. Header labels get theirs from the caller, row labels from
// the layout function.
ui::LabelRef label(ui::NibLoader& loader, const std::string& fontName, double size) {
    auto l = loader.make<ui::Label>();
    l->setFont(ui::Font::fontWithName(fontName, size));
    l->setTextColor(ui::Color::colorWithRed(0.2, 0.2, 0.2, 1));
    return l;
}

struct Row {
    ui::LabelRef title, score;
    ui::ImageViewRef bar;
};

void buildReviewsCard(ui::NibLoader& loader) {
    auto card = loader.make<InStoreProductReviewsCardView>(ui::Rect{0, 0, kWidth, kHeight});
    card->setBackgroundColor(ui::Color::whiteColor());

    auto icon = loader.make<ui::ImageView>(ui::Rect{15, 15, 32, 32});
    icon->setImage(ui::Image::named("Product-Icon-Reviews-32"));
    card->addSubview(icon);
    auto name = label(loader, "OrvaneSorel-Bold", 14);
    name->setFrame({62, 12, 243, 20});
    card->addSubview(name);
    auto descriptionView = loader.make<ui::View>(ui::Rect{62, 36, 243, 34});
    card->addSubview(descriptionView);
    auto description = label(loader, "OrvaneSorel-Book", 12);
    description->setFrame(descriptionView->bounds());
    description->setNumberOfLines(2);
    descriptionView->addSubview(description);

    // The order is a contract: index i picks the text here, the row's position in the layout and
    // the card fields assigned at the end. Reordering the texts alone would put scores beside the
    // wrong category.
    const std::array<const char*, 4> titles{"Ease of Use", "Design", "Features", "Performance"};
    std::array<Row, 4> rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].title = label(loader, "OrvaneSorel-Book", 12);
        rows[i].title->setText(titles[i]);
        rows[i].bar = loader.make<ui::ImageView>();
        rows[i].bar->setImage(ui::Image::named("Product-Reviews-Bar-25-Zero"));
        rows[i].score = label(loader, "OrvaneSorel-Bold", 12);
        rows[i].score->setTextAlignment(ui::TextAlignment::Right);
        // The explicit ViewRef conversions give the braced list a single element type; label and
        // image handles mixed would not deduce one.
        for (const ui::ViewRef& v : {ui::ViewRef(rows[i].title), ui::ViewRef(rows[i].bar), ui::ViewRef(rows[i].score)})
            card->addSubview(v);
    }
    const auto& first = rows[0];
    // These three constraints name no second item, so each constant is a plain size that the
    // layout function can read directly.
    auto rowHeight = loader.constraint(card, first.title, ui::LayoutAttribute::Height, nullptr,
                                       ui::LayoutAttribute::NotAnAttribute, kRowHeight, "easeOfUseHeight");
    auto barWidth = loader.constraint(card, first.bar, ui::LayoutAttribute::Width, nullptr,
                                      ui::LayoutAttribute::NotAnAttribute, kBarWidth, "easeOfUseWidth");
    auto barHeight = loader.constraint(card, first.bar, ui::LayoutAttribute::Height, nullptr,
                                       ui::LayoutAttribute::NotAnAttribute, kBarHeight, "easeOfUseRatingHeight");

    // The rows follow the first row's constraints; everything else keeps its frame.
    std::array<std::weak_ptr<ui::View>, 12> cells;
    // Three cells per row in the order title, bar, score, so row 2 takes indexes 6, 7 and 8. The
    // layout function relies on the same arithmetic.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        cells[3 * i] = rows[i].title;
        cells[3 * i + 1] = rows[i].bar;
        cells[3 * i + 2] = rows[i].score;
    }
    // The function is stored in the card, so it captures weak handles and does not itself keep
    // views or constraints alive.
    std::weak_ptr<ui::LayoutConstraint> weakRow = rowHeight, weakWidth = barWidth, weakBar = barHeight;
    card->setLayoutFunction([cells, weakRow, weakWidth, weakBar](ui::View& v) {
        auto row = weakRow.lock();
        auto width = weakWidth.lock();
        auto bar = weakBar.lock();
        // Without all three sizes no row can be placed, so the rows keep the frames they had.
        if (!row || !width || !bar) return;
        // The scale applies to the positions and widths fixed in this code. The constraint
        // constants are used as they are, since the card scales them itself; multiplying them here
        // would scale them twice. At width 640 with a row constant of 52, row 1 starts at 78 * 2 +
        // 52 = 208.
        const double scale = v.bounds().width() / kWidth;
        for (std::size_t i = 0; i < 4; ++i) {
            const double y = kRowsTop * scale + i * row->constant();
            if (auto t = cells[3 * i].lock()) t->setFrame({kTitleX * scale, y, kTitleWidth * scale, row->constant()});
            // The bar is centred in its row: at the design size (26 - 12) / 2 = 7, so the first
            // bar starts at y = 85.
            if (auto b = cells[3 * i + 1].lock())
                b->setFrame(
                    {kBarX * scale, y + (row->constant() - bar->constant()) / 2, width->constant(), bar->constant()});
            // The score starts 5 design points after the bar: 135 + 125 = 260, ending at 300 of
            // 320.
            if (auto s = cells[3 * i + 2].lock())
                s->setFrame({(kBarX + 5) * scale + width->constant(), y, kScoreWidth * scale, row->constant()});
        }
    });

    // Added last so that it lies over all the other parts and receives the touches. It has no
    // title, so the accessibility label is what names it.
    auto tapArea = loader.make<ui::Button>(card->bounds());
    tapArea->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    tapArea->accessibilityLabel = "Reviews";
    tapArea->addTarget(card, &InStoreProductReviewsCardView::cardTouched, ui::ControlEvent::TouchUpInside);
    card->addSubview(tapArea);

    card->cardIcon = icon;
    card->cardNameLabel = name;
    card->cardDescriptionView = descriptionView;
    card->cardDescriptionLabel = description;
    // Fields ending in LabelTitle take the category names; the similarly named ones without Title
    // take the scores.
    card->easeOfUserLabelTitle = rows[0].title;
    card->designLabelTitle = rows[1].title;
    card->featuresLabelTitle = rows[2].title;
    card->performanceLabelTitle = rows[3].title;
    card->easeOfUserLable = rows[0].score;
    card->designLabel = rows[1].score;
    card->featuresLabel = rows[2].score;
    card->performanceLabel = rows[3].score;
    card->easeOfUserRatingImage = rows[0].bar;
    card->designRatingImage = rows[1].bar;
    card->featuresRatingImage = rows[2].bar;
    card->performanceRatingImage = rows[3].bar;
    card->easeOfUseHeight = rowHeight;
    card->easeOfUseWidth = barWidth;
    card->easeOfUseRatingHeight = barHeight;
    loader.addTopLevel(card);
}

const ui::NibRegistrar reviewsCardNib("InStoreProductReviewsCardTemplate", buildReviewsCard);

}  // namespace

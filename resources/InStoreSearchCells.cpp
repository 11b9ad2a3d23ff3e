// Nibs "InStoreSearchTableCell" and "InStoreProductTableCell": the suggestion and result rows of
// the product search.
#include "catalogue/SearchTableCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"

namespace {

// Two static registrars tie a nib name to a lambda that makes a cell, hangs labels on its content
// view, stores them in the cell's fields and hands the cell to the loader with addTopLevel. Both
// lambdas get their labels from makeLabel, so the rows share font and colour and differ in size,
// place and resizing. The suggestion row relies on autoresizing masks alone; the result row adds a
// layout function that sizes its thumbnail from the constants of two constraints.
constexpr double kSuggestionHeight = 40;
constexpr double kResultHeight = 70;
constexpr double kThumbnailSide = 50;

// Flexible width is only the starting mask. The labels of a right-hand column replace it with a
// flexible left margin, which keeps their width and ties them to the right edge. The caller still
// has to add the label to a view.
std::shared_ptr<ui::Label> makeLabel(ui::NibLoader& loader, const ui::Rect& frame, double fontSize) {
    auto label = loader.make<ui::Label>(frame);
    label->setFont(ui::Font::fontWithName("OrvaneSorel-Medium", fontSize));
    label->setTextColor(ui::Color::colorWithWhite(0.2, 1));
    label->setAutoresizingMask(ui::FlexibleWidth);
    return label;
}

const ui::NibRegistrar suggestionCell("InStoreSearchTableCell", [](ui::NibLoader& loader) {
    auto cell = loader.make<SearchTableCell>(ui::TableViewCellStyle::Default, "SearchTableCell");
    // The label frames below are worked out against this width of 320, so it is set before they go
    // in.
    cell->setBounds({0, 0, 320, kSuggestionHeight});
    const ui::ViewRef& content = cell->contentView();
    content->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // The title ends at 15 + 220 = 235, where the right column begins. In a content view 375
    // points wide, the title grows by 55 to end at 290 and the column moves by 55 to start there,
    // so they still meet.
    auto title = makeLabel(loader, {15, 0, 220, kSuggestionHeight}, 12);
    auto lable1 = makeLabel(loader, {235, 0, 70, kSuggestionHeight}, 12);
    lable1->setAutoresizingMask(ui::FlexibleLeftMargin);
    lable1->setTextAlignment(ui::TextAlignment::Right);
    // Takes the same frame as lable1, so it starts hidden; with both visible their texts would
    // overlap.
    auto lable2 = makeLabel(loader, {235, 0, 70, kSuggestionHeight}, 10);
    lable2->setAutoresizingMask(ui::FlexibleLeftMargin);
    lable2->setHidden(true);
    for (const auto& label : {title, lable1, lable2}) content->addSubview(label);
    cell->title = title;
    cell->lable1 = lable1;
    cell->lable2 = lable2;
    loader.addTopLevel(cell);
});

const ui::NibRegistrar resultCell("InStoreProductTableCell", [](ui::NibLoader& loader) {
    auto cell = loader.make<ProductTableCell>(ui::TableViewCellStyle::Default, "ProductTableCell");
    // The bounds, not the frame: the frame of a result row is inset by the row itself.
    cell->setBounds({0, 0, 320, kResultHeight});
    const ui::ViewRef& content = cell->contentView();
    content->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto thumbnail = loader.make<ui::ImageView>(ui::Rect{10, 10, kThumbnailSide, kThumbnailSide});
    thumbnail->setContentMode(ui::ContentMode::ScaleAspectFit);
    content->addSubview(thumbnail);
    // With no second item, the constant is the width itself. The cell keeps both constraints, and
    // a changed constant shows at the next layout pass.
    auto width = loader.constraint(content, thumbnail, ui::LayoutAttribute::Width, nullptr,
                                   ui::LayoutAttribute::NotAnAttribute, kThumbnailSide, "imageWidth");
    auto height = loader.constraint(content, thumbnail, ui::LayoutAttribute::Height, nullptr,
                                    ui::LayoutAttribute::NotAnAttribute, kThumbnailSide, "imageHeight");
    auto title = makeLabel(loader, {70, 6, 240, 34}, 12);
    title->setNumberOfLines(2);
    // The left edge, 70, is the thumbnail's 10 + 50 plus a gap of 10. This label widens with the
    // row while lable2 slides right, so the two keep meeting.
    auto lable1 = makeLabel(loader, {70, 42, 120, 20}, 12);
    auto lable2 = makeLabel(loader, {190, 42, 120, 20}, 10);
    lable2->setAutoresizingMask(ui::FlexibleLeftMargin);
    for (const auto& label : {title, lable1, lable2}) content->addSubview(label);
    // The thumbnail keeps the size its constraints give it, the texts take the rest of the row.
    std::weak_ptr<ui::ImageView> weakThumbnail = thumbnail;
    std::weak_ptr<ui::LayoutConstraint> weakWidth = width, weakHeight = height;
    // The content view stores this function, so it holds weak pointers and keeps none of the three
    // alive. If one is gone, the thumbnail's frame stays as it was.
    content->setLayoutFunction([weakThumbnail, weakWidth, weakHeight](ui::View&) {
        auto thumbnail = weakThumbnail.lock();
        auto width = weakWidth.lock();
        auto height = weakHeight.lock();
        if (!thumbnail || !width || !height) return;
        thumbnail->setFrame({10, 10, width->constant(), height->constant()});
    });
    cell->title = title;
    cell->lable1 = lable1;
    cell->lable2 = lable2;
    cell->thumbnailImageView = thumbnail;
    cell->imageWidth = width;
    cell->imageHeight = height;
    loader.addTopLevel(cell);
});

}  // namespace

/*
 * Builds a row's cell and divides its width. The content view and each optional accessory or
 * background view are direct subviews of the cell, while the labels and image view go inside the
 * content view and are made by their getters. Changes to parts or accessory only mark the cell for
 * layout; layoutSubviews then settles the content width first, because layoutStyle shares out that
 * width by style. Selection and highlight never touch layout: both end in showSelection, which
 * only shows or hides the selected background.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The platform's cell metrics: the margin at either side and the room a standard accessory takes.
constexpr double kMargin = 15;
constexpr double kAccessoryWidth = 33;
// Width of the right-aligned text label of the value 2 style.
constexpr double kValue2TextWidth = 67;
constexpr double kValue2Gap = 6;

// Rounded up so that a frame of this width is not a fraction too narrow for its text: 40.2 gives
// 41. A missing or empty label takes 0, which leaves the room to its neighbour.
double textWidth(const LabelRef& label) {
    if (!label || label->text().empty()) return 0;
    return std::ceil(label->intrinsicContentSize().width);
}

// The height of one line, however long the text is. An empty label counts as 0, so a subtitle cell
// centres whichever label has text.
double textHeight(const LabelRef& label) {
    if (!label || label->text().empty()) return 0;
    return std::ceil(label->effectiveFont()->lineHeight());
}

}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    init();
}

// The style stays Default and the reuse identifier empty, from the member initialisers.
TableViewCell::TableViewCell(const Rect& frame) : View(frame) { init(); }

void TableViewCell::init() {
    setBackgroundColor(Color::whiteColor());
    contentView_ = std::make_shared<View>(Rect{{}, bounds().size});
    contentView_->setBackgroundColor(Color::clearColor());
    addSubview(contentView_);
}

// Asking for the label creates it, so the layout code reads textLabel_ directly and a cell that
// never uses a label never gets one.
LabelRef TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        textLabel_->setBackgroundColor(Color::clearColor());
        if (style_ == TableViewCellStyle::Value2) {
            textLabel_->setFont(Font::boldSystemFontOfSize(12));
            textLabel_->setTextAlignment(TextAlignment::Right);
            textLabel_->setTextColor(Color::colorWithRed(0.32, 0.4, 0.57, 1));
        } else {
            textLabel_->setFont(Font::systemFontOfSize(17));
        }
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

LabelRef TableViewCell::detailTextLabel() {
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setBackgroundColor(Color::clearColor());
        switch (style_) {
            case TableViewCellStyle::Value1:
                detailTextLabel_->setFont(Font::systemFontOfSize(17));
                detailTextLabel_->setTextAlignment(TextAlignment::Right);
                detailTextLabel_->setTextColor(Color::grayColor());
                break;
            case TableViewCellStyle::Value2: detailTextLabel_->setFont(Font::boldSystemFontOfSize(15)); break;
            // Only Subtitle gets here, since Default has already returned null.
            default:
                detailTextLabel_->setFont(Font::systemFontOfSize(12));
                detailTextLabel_->setTextColor(Color::grayColor());
                break;
        }
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

// The new view has no image yet; layoutStyle gives it an empty frame and no indent until it has
// one.
ImageViewRef TableViewCell::imageView() {
    if (style_ == TableViewCellStyle::Value2) return nullptr;
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        contentView_->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    accessoryType_ = type;
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(ViewRef view) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(ViewRef view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    placeBackgrounds();
}

void TableViewCell::setSelectedBackgroundView(ViewRef view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    placeBackgrounds();
}

// Backgrounds fill the cell behind the content, the selected one over the plain one.
void TableViewCell::placeBackgrounds() {
    // Counts only the backgrounds that exist: with both, the plain one goes in at 0 and the
    // selected one at 1; a lone one goes in at 0. Either way they stay beneath the content view.
    std::size_t index = 0;
    for (auto* v : {&backgroundView_, &selectedBackgroundView_}) {
        if (!*v) continue;
        (*v)->setFrame(Rect{{}, bounds().size});
        insertSubviewAtIndex(*v, index++);
    }
    showSelection();
}

// selectionStyle is a plain field, so a change to it shows only when this next runs.
void TableViewCell::showSelection() {
    if (selectedBackgroundView_)
        selectedBackgroundView_->setHidden(!((selected_ || highlighted_) && selectionStyle != TableViewCellSelectionStyle::None));
}

// The animated flag is ignored here and the background switches at once; an override may use it.
void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    showSelection();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    showSelection();
}

void TableViewCell::layoutSubviews() {
    Size size = bounds().size;
    double contentWidth = size.width;
    if (accessoryView_) {
        Size a = accessoryView_->frame().size;
        // The accessory view keeps its own size, centred vertically. In a 320-point cell a
        // 50-point accessory sits at x 255 and the content gets 240, leaving a margin of 15 on
        // both sides of the accessory.
        accessoryView_->setFrame(Rect{size.width - kMargin - a.width, (size.height - a.height) / 2, a.width, a.height});
        contentWidth = std::max(0.0, size.width - 2 * kMargin - a.width);
    } else if (accessoryType_ != TableViewCellAccessoryType::None) {
        // Only the width is set aside here: 320 leaves 287 for the content.
        contentWidth = std::max(0.0, size.width - kAccessoryWidth);
    }
    contentView_->setFrame(Rect{0, 0, contentWidth, size.height});
    for (auto* v : {&backgroundView_, &selectedBackgroundView_})
        if (*v) (*v)->setFrame(Rect{{}, size});
    layoutStyle(contentWidth, size.height);
    View::layoutSubviews();
}

// Works in the content view's coordinates. With a 29-point image in a width of 320, x becomes 15 +
// 29 + 15 = 59 and available is 320 - 59 - 15 = 246.
void TableViewCell::layoutStyle(double width, double height) {
    double x = kMargin;
    if (imageView_ && imageView_->image()) {
        Size s = imageView_->intrinsicContentSize();
        imageView_->setFrame(Rect{kMargin, (height - s.height) / 2, s.width, s.height});
        x += s.width + kMargin;
    } else if (imageView_) {
        // Clears the frame left from an earlier image, as when a reused cell now has none.
        imageView_->setFrame(Rect{});
    }
    double available = std::max(0.0, width - x - kMargin);
    switch (style_) {
        case TableViewCellStyle::Default:
            if (textLabel_) textLabel_->setFrame(Rect{x, 0, available, height});
            break;
        case TableViewCellStyle::Subtitle: {
            double t = textHeight(textLabel_), d = textHeight(detailTextLabel_);
            // Centres the two lines as one block: heights of 21 and 15 in a 44-point row put the
            // text at 4 and the detail at 25.
            double top = (height - t - d) / 2;
            if (textLabel_) textLabel_->setFrame(Rect{x, top, available, t});
            if (detailTextLabel_) detailTextLabel_->setFrame(Rect{x, top + t, available, d});
            break;
        }
        case TableViewCellStyle::Value1: {
            // The detail is measured first and may take the whole width; the text gets what is
            // left. With 290 available from x 15, a detail of 100 starts at 205 and the text may
            // use up to 190.
            double d = std::min(textWidth(detailTextLabel_), available);
            if (detailTextLabel_) detailTextLabel_->setFrame(Rect{x + available - d, 0, d, height});
            if (textLabel_) textLabel_->setFrame(Rect{x, 0, std::min(textWidth(textLabel_), available - d), height});
            break;
        }
        case TableViewCellStyle::Value2: {
            // Fixed columns, whatever the text's length: the text spans 15 to 82 and the detail
            // starts at 88, so a width of 320 leaves it 217.
            if (textLabel_) textLabel_->setFrame(Rect{kMargin, 0, kValue2TextWidth, height});
            double dx = kMargin + kValue2TextWidth + kValue2Gap;
            if (detailTextLabel_) detailTextLabel_->setFrame(Rect{dx, 0, std::max(0.0, width - dx - kMargin), height});
            break;
        }
    }
}

}  // namespace ui

// Table view cells. A cell lays out a content view (its width less the accessory's), and in it the
// labels and image of its style, made on first use: default (image and text), value 1 (text on
// the left, detail on the right), value 2 (a short right-aligned text, then the detail) and
// subtitle (text over a smaller detail). Builders add their own subviews to the content view.
// The table sets a cell's frame through setFrame, which a cell may override to inset itself.
// Main thread only.
#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ReuseQueue.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {

enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

class TableViewCell : public View {
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
    // A cell a builder makes at its design frame.
    explicit TableViewCell(const Rect& frame);

    // The identifier it was made or dequeued under.
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    TableViewCellStyle style() const { return style_; }
    // Called when the cell is dequeued again, before the table hands it out.
    virtual void prepareForReuse() {}

    const ViewRef& contentView() const { return contentView_; }
    // The style's views: every style has a text label; the default style has no detail label,
    // value 2 no image view (null then).
    LabelRef textLabel();
    LabelRef detailTextLabel();
    ImageViewRef imageView();

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);
    // A view of its own in place of the standard accessory.
    ViewRef accessoryView() const { return accessoryView_; }
    void setAccessoryView(ViewRef view);

    TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::Blue;
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);
    void setSelected(bool selected) { setSelected(selected, false); }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);

    ViewRef backgroundView() const { return backgroundView_; }
    void setBackgroundView(ViewRef view);
    ViewRef selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(ViewRef view);

    EdgeInsets separatorInset{0, 15, 0, 0};

    void layoutSubviews() override;

private:
    friend class ReuseQueue<TableViewCell>;
    friend class TableView;
    void init();
    void placeBackgrounds();
    void showSelection();
    void layoutStyle(double width, double height);

    TableViewCellStyle style_ = TableViewCellStyle::Default;
    std::string reuseIdentifier_;
    ViewRef contentView_, accessoryView_, backgroundView_, selectedBackgroundView_;
    LabelRef textLabel_, detailTextLabel_;
    ImageViewRef imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    bool selected_ = false, highlighted_ = false;
};
using TableViewCellRef = std::shared_ptr<TableViewCell>;

}  // namespace ui

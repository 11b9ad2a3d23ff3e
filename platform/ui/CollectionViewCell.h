// Collection view cells and supplementary views. A cell's subviews go into its content view; its
// background and selected-background views sit behind the content, the selected one showing while
// the cell is selected or highlighted. Main thread only.
#pragma once

#include "platform/ui/ReuseQueue.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {

class CollectionView;

class CollectionReusableView : public View {
public:
    CollectionReusableView() = default;
    explicit CollectionReusableView(const Rect& frame) : View(frame) {}

    // The identifier it was dequeued under ("" for a view made by hand).
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Called when the view is dequeued again, before its collection view hands it out.
    virtual void prepareForReuse() {}

private:
    friend class ReuseQueue<CollectionReusableView>;
    std::string reuseIdentifier_;
};
using CollectionReusableViewRef = std::shared_ptr<CollectionReusableView>;

class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();
    explicit CollectionViewCell(const Rect& frame);

    const ViewRef& contentView() const { return contentView_; }
    ViewRef backgroundView() const { return backgroundView_; }
    void setBackgroundView(ViewRef view);
    ViewRef selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(ViewRef view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

    // Clears the selected and highlighted states.
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void init();
    void placeBackgrounds();

    ViewRef contentView_, backgroundView_, selectedBackgroundView_;
    bool selected_ = false, highlighted_ = false;
};
using CollectionViewCellRef = std::shared_ptr<CollectionViewCell>;

}  // namespace ui

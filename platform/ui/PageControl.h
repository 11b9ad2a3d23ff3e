// Small controls: the page control (dots; a tap on either half moves one page), the switch (a tap
// toggles) and the segmented control (a tap selects a segment). Each sends ValueChanged when a tap
// changes its value; setting the value in code sends nothing.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

#include <string>
#include <vector>

namespace ui {

class PageControl : public Control {
public:
    using Control::Control;
    long numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(long n);
    long currentPage() const { return currentPage_; }
    // Clamped to the pages there are.
    void setCurrentPage(long page);
    bool hidesForSinglePage = false;
    bool defersCurrentPageDisplay = false;
    ColorRef pageIndicatorTintColor;
    ColorRef currentPageIndicatorTintColor;
    Size sizeForNumberOfPages(long pages) const;
    std::string outlineText() const override;

protected:
    void didTapInside(Point location) override;

private:
    long numberOfPages_ = 0, currentPage_ = 0;
};

class Switch : public Control {
public:
    Switch();
    explicit Switch(const Rect& frame);
    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    ColorRef onTintColor, thumbTintColor;
    ImageRef onImage, offImage;
    std::string outlineText() const override { return on_ ? "[on]" : "[off]"; }

protected:
    void didTapInside(Point location) override;

private:
    bool on_ = false;
};

class SegmentedControl : public Control {
public:
    static constexpr long kNoSegment = -1;
    SegmentedControl() = default;
    explicit SegmentedControl(const std::vector<std::string>& titles);

    std::size_t numberOfSegments() const { return segments_.size(); }
    void insertSegmentWithTitle(const std::string& title, std::size_t index, bool animated = false);
    void insertSegmentWithImage(ImageRef image, std::size_t index, bool animated = false);
    void removeSegmentAtIndex(std::size_t index, bool animated = false);
    void removeAllSegments();
    void setTitle(const std::string& title, std::size_t segment);
    std::string titleForSegmentAtIndex(std::size_t segment) const;
    void setImage(ImageRef image, std::size_t segment);
    ImageRef imageForSegmentAtIndex(std::size_t segment) const;
    using Control::setEnabled;
    void setEnabled(bool enabled, std::size_t segment);
    bool isEnabledForSegmentAtIndex(std::size_t segment) const;
    // 0 means an equal share of the width.
    void setWidth(double width, std::size_t segment);
    double widthForSegmentAtIndex(std::size_t segment) const;
    long selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(long index);
    bool momentary = false;
    void setTitleTextAttributes(const fnd::Value& attributes, ControlState state);
    fnd::Value titleTextAttributesForState(ControlState state) const;
    // The segment under a point of the control's bounds, or kNoSegment.
    long segmentAtPoint(Point p) const;
    std::string outlineText() const override;

protected:
    void didTapInside(Point location) override;

private:
    struct Segment {
        std::string title;
        ImageRef image;
        bool enabled = true;
        double width = 0;
    };
    std::vector<Segment> segments_;
    long selected_ = kNoSegment;
    std::vector<std::pair<ControlState, fnd::Value>> attributes_;
};

}  // namespace ui

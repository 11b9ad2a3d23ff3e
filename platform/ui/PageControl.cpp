/*
 * Turns taps into value changes for three controls. Each didTapInside works out the new value,
 * stores it and then sends ValueChanged, while the public setters store without sending. Page and
 * segment indices are kept within range whenever the pages or segments change, and outlineText
 * gives a text picture of the state.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

namespace ui {

void PageControl::setNumberOfPages(long n) {
    numberOfPages_ = std::max(0L, n);
    // Clamps the current page again for the new count: on page 4 of 5, shrinking to 2 pages moves
    // to page 1.
    setCurrentPage(currentPage_);
}

void PageControl::setCurrentPage(long page) {
    // With no pages the inner max keeps the upper bound at 0 instead of -1, since std::clamp needs
    // a range that is not reversed.
    currentPage_ = std::clamp(page, 0L, std::max(0L, numberOfPages_ - 1));
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(long pages) const {
    // Three pages give 3 * 16 - 9 = 39 points of width; the height is 37 even without pages.
    return {pages > 0 ? static_cast<double>(pages) * 16 - 9 : 0, 37};
}

void PageControl::didTapInside(Point location) {
    long before = currentPage_;
    // A tap exactly in the middle counts as forward. At the first or last page the clamp can leave
    // the page as it was, and then no event goes out.
    setCurrentPage(location.x < bounds().width() / 2 ? currentPage_ - 1 : currentPage_ + 1);
    if (currentPage_ != before) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

std::string PageControl::outlineText() const {
    if (numberOfPages_ == 0 || (hidesForSinglePage && numberOfPages_ == 1)) return {};
    std::string dots;
    for (long i = 0; i < numberOfPages_; ++i) dots += i == currentPage_ ? "*" : ".";
    return "[" + dots + "]";
}

Switch::Switch() : Switch(Rect{}) {}
// Only the origin of the given frame is used; the size is fixed at 51 by 31.
Switch::Switch(const Rect& frame) : Control(Rect{frame.origin, Size{51, 31}}) {}

void Switch::setOn(bool on, bool) {
    on_ = on;
    setNeedsDisplay();
}

void Switch::didTapInside(Point) {
    setOn(!on_, true);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) {
    for (const auto& t : titles) segments_.push_back(Segment{t, nullptr, true, 0});
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, std::size_t index, bool) {
    index = std::min(index, segments_.size());
    segments_.insert(segments_.begin() + static_cast<long>(index), Segment{title, nullptr, true, 0});
    // The selection follows its segment: with 1 selected, inserting at 0 or 1 makes it 2.
    // kNoSegment is -1, so it never passes this test and stays.
    if (selected_ >= static_cast<long>(index)) ++selected_;
}

void SegmentedControl::insertSegmentWithImage(ImageRef image, std::size_t index, bool) {
    index = std::min(index, segments_.size());
    segments_.insert(segments_.begin() + static_cast<long>(index), Segment{"", std::move(image), true, 0});
    if (selected_ >= static_cast<long>(index)) ++selected_;
}

void SegmentedControl::removeSegmentAtIndex(std::size_t index, bool) {
    if (index >= segments_.size()) return;
    segments_.erase(segments_.begin() + static_cast<long>(index));
    // Removing the selected segment clears the selection; removing an earlier one shifts the index
    // down so that it names the same segment.
    if (selected_ == static_cast<long>(index))
        selected_ = kNoSegment;
    else if (selected_ > static_cast<long>(index))
        --selected_;
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = kNoSegment;
}

void SegmentedControl::setTitle(const std::string& title, std::size_t segment) {
    if (segment < segments_.size()) segments_[segment].title = title;
}

std::string SegmentedControl::titleForSegmentAtIndex(std::size_t segment) const {
    return segment < segments_.size() ? segments_[segment].title : std::string();
}

void SegmentedControl::setImage(ImageRef image, std::size_t segment) {
    if (segment < segments_.size()) segments_[segment].image = std::move(image);
}

ImageRef SegmentedControl::imageForSegmentAtIndex(std::size_t segment) const {
    return segment < segments_.size() ? segments_[segment].image : nullptr;
}

void SegmentedControl::setEnabled(bool enabled, std::size_t segment) {
    if (segment < segments_.size()) segments_[segment].enabled = enabled;
}

bool SegmentedControl::isEnabledForSegmentAtIndex(std::size_t segment) const {
    return segment < segments_.size() && segments_[segment].enabled;
}

void SegmentedControl::setWidth(double width, std::size_t segment) {
    if (segment < segments_.size()) segments_[segment].width = width;
}

// A positive width is returned as set; the other segments share what is left. In a control 300
// wide with widths 100, 0 and 0, each flexible one gets (300 - 100) / 2 = 100. If the fixed widths
// exceed the control, the share is 0.
double SegmentedControl::widthForSegmentAtIndex(std::size_t segment) const {
    if (segment >= segments_.size()) return 0;
    if (segments_[segment].width > 0) return segments_[segment].width;
    double fixed = 0;
    int flexible = 0;
    for (auto& s : segments_) {
        if (s.width > 0)
            fixed += s.width;
        else
            ++flexible;
    }
    return flexible ? std::max(0.0, bounds().width() - fixed) / flexible : 0;
}

void SegmentedControl::setSelectedSegmentIndex(long index) {
    // An index outside the segments, negative ones included, clears the selection.
    selected_ = index >= 0 && index < static_cast<long>(segments_.size()) ? index : kNoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setTitleTextAttributes(const fnd::Value& attributes, ControlState state) {
    // Keeps one entry per state, so setting a state again replaces its attributes.
    for (auto& a : attributes_)
        if (a.first == state) {
            a.second = attributes;
            return;
        }
    attributes_.emplace_back(state, attributes);
}

fnd::Value SegmentedControl::titleTextAttributesForState(ControlState state) const {
    for (auto& a : attributes_)
        if (a.first == state) return a.second;
    return {};
}

long SegmentedControl::segmentAtPoint(Point p) const {
    double x = 0;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        double w = widthForSegmentAtIndex(i);
        // The range is half open, so a point on a boundary belongs to the segment on its right and
        // a segment of zero width is never hit. Only x is looked at.
        if (p.x >= x && p.x < x + w) return static_cast<long>(i);
        x += w;
    }
    return kNoSegment;
}

void SegmentedControl::didTapInside(Point location) {
    long segment = segmentAtPoint(location);
    if (segment == kNoSegment || !segments_[segment].enabled) return;
    // Tapping the selected segment again is silent, except in a momentary control, where every tap
    // counts.
    if (segment == selected_ && !momentary) return;
    selected_ = segment;
    setNeedsDisplay();
    // Holds the control while its actions run, because members are still read and written
    // afterwards.
    auto keep = selfAs<SegmentedControl>();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
    // A momentary control shows the tapped segment only while its actions run.
    if (momentary) selected_ = kNoSegment;
}

std::string SegmentedControl::outlineText() const {
    std::string out = "[";
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        if (i) out += "|";
        // A title wins over an image. A selected "One" beside a segment with only an image gives
        // "[*One*|image]".
        std::string t = segments_[i].title.empty() && segments_[i].image ? "image" : segments_[i].title;
        out += static_cast<long>(i) == selected_ ? "*" + t + "*" : t;
    }
    return out + "]";
}

}  // namespace ui

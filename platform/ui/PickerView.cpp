/*
 * Shows columns of rows, building views only for rows that fall inside the picker. refresh() reads
 * the counts from the data source on first need or on a full reload, and arrange() then places
 * each component's wheel and lets showRows() fill it. Data source and delegate calls can re-enter
 * the picker, so refresh() raises generation_ and the layout code compares it after such calls,
 * stopping when the components were rebuilt under it.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The platform's picker: 216 points high, rows drawn in a 21-point font.
constexpr double kPickerHeight = 216;
constexpr double kRowFontSize = 21;

}  // namespace

double PickerViewDelegate::pickerViewRowHeightForComponent(PickerView&, long) { return PickerView::kDefaultRowHeight; }

// An equal share of the picker's width: 320 points and two components give 160 each.
double PickerViewDelegate::pickerViewWidthForComponent(PickerView& pickerView, long) {
    long n = pickerView.numberOfComponents();
    return n > 0 ? pickerView.bounds().width() / static_cast<double>(n) : 0;
}

PickerView::PickerView() : View(Rect{0, 0, 320, kPickerHeight}) { setClipsToBounds(true); }
PickerView::PickerView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

void PickerView::setDataSource(const std::shared_ptr<PickerViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    // Only marks the counts as unread; the new source is asked when a count, a row or a layout
    // next needs them.
    loaded_ = false;
    setNeedsLayout();
}

void PickerView::setDelegate(const std::shared_ptr<PickerViewDelegate>& delegate) {
    delegate_ = delegate;
    // The counts and selections stay, but the row views came from the old delegate and must be
    // made again.
    for (auto& c : components_) c.stale = true;
    setNeedsLayout();
}

void PickerView::refresh() {
    auto keep = selfAs<PickerView>();
    auto source = dataSource();
    long count = source ? std::max(0L, source->numberOfComponentsInPickerView(*this)) : 0;
    // Set before the row counts are requested, so a data source that queries the picker from that
    // callback does not start another refresh.
    loaded_ = true;
    ++generation_;
    while (static_cast<long>(components_.size()) > count) {
        // The wheel has to leave the view tree itself; dropping the component would only release
        // this reference to it.
        if (components_.back().wheel) components_.back().wheel->removeFromSuperview();
        components_.pop_back();
    }
    components_.resize(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        Component& c = components_[static_cast<std::size_t>(i)];
        c.rows = std::max(0L, source->pickerViewNumberOfRowsInComponent(*this, i));
        // Keeps the selection where it can: row 7 becomes 4 when only 5 rows remain. An empty
        // component has -1, which clamps to 0 once rows return.
        c.selected = c.rows == 0 ? -1 : std::clamp(c.selected, 0L, c.rows - 1);
        c.stale = true;
        if (!c.wheel) {
            c.wheel = std::make_shared<View>();
            c.wheel->setBackgroundColor(Color::clearColor());
            c.wheel->setClipsToBounds(true);
            addSubview(c.wheel);
        }
    }
}

void PickerView::ensureComponents() {
    if (!loaded_) refresh();
}

long PickerView::numberOfComponents() {
    ensureComponents();
    return static_cast<long>(components_.size());
}

long PickerView::numberOfRowsInComponent(long component) {
    ensureComponents();
    if (component < 0 || component >= static_cast<long>(components_.size())) return 0;
    return components_[static_cast<std::size_t>(component)].rows;
}

void PickerView::reloadAllComponents() {
    refresh();
    arrange();
}

void PickerView::reloadComponent(long component) {
    // The counts of every component come from one pass over the data source; only this one's
    // rows are shown anew.
    ensureComponents();
    auto source = dataSource();
    if (!source || component < 0 || component >= static_cast<long>(components_.size())) return;
    auto keep = selfAs<PickerView>();
    Component& c = components_[static_cast<std::size_t>(component)];
    // generation_ is not raised here, since the component list keeps its size and its wheels.
    c.rows = std::max(0L, source->pickerViewNumberOfRowsInComponent(*this, component));
    c.selected = c.rows == 0 ? -1 : std::clamp(c.selected, 0L, c.rows - 1);
    c.stale = true;
    arrange();
}

long PickerView::selectedRowInComponent(long component) {
    ensureComponents();
    if (component < 0 || component >= static_cast<long>(components_.size())) return -1;
    return components_[static_cast<std::size_t>(component)].selected;
}

// Selecting in code clamps the row and arranges the wheels without telling the delegate. An empty
// component ignores the call and keeps -1.
void PickerView::selectRow(long row, long component, bool) {
    ensureComponents();
    if (component < 0 || component >= static_cast<long>(components_.size())) return;
    Component& c = components_[static_cast<std::size_t>(component)];
    if (c.rows == 0) return;
    c.selected = std::clamp(row, 0L, c.rows - 1);
    arrange();
}

void PickerView::simulateSpinToRow(long row, long component) {
    ensureComponents();
    if (component < 0 || component >= static_cast<long>(components_.size()) ||
        components_[static_cast<std::size_t>(component)].rows == 0)
        return;
    auto keep = selfAs<PickerView>();
    selectRow(row, component, true);
    // The delegate gets the row after clamping, not the one asked for, and hears it even when the
    // selection did not move.
    if (auto d = delegate()) d->pickerViewDidSelectRowInComponent(*this, selectedRowInComponent(component), component);
}

ViewRef PickerView::viewForRowForComponent(long row, long component) {
    ensureComponents();
    if (component < 0 || component >= static_cast<long>(components_.size())) return nullptr;
    // Stale rows are rebuilt first, so the caller does not get a view from before a reload. Rows
    // outside the visible part have no view and give null.
    if (components_[static_cast<std::size_t>(component)].stale) arrange();
    auto& shown = components_[static_cast<std::size_t>(component)].shown;
    auto it = shown.find(row);
    return it == shown.end() ? nullptr : it->second;
}

void PickerView::layoutSubviews() {
    View::layoutSubviews();
    ensureComponents();
    arrange();
}

// Places the wheels from left to right, each starting where the previous one ended. Without a
// delegate the components share the width equally. Negative widths count as 0.
void PickerView::arrange() {
    auto keep = selfAs<PickerView>();
    auto d = delegate();
    auto generation = generation_;
    double x = 0;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        long component = static_cast<long>(i);
        double width = std::max(0.0, d ? d->pickerViewWidthForComponent(*this, component)
                                       : bounds().width() / static_cast<double>(components_.size()));
        if (generation != generation_) return;   // the delegate reloaded the picker meanwhile
        components_[i].wheel->setFrame(Rect{x, 0, width, bounds().height()});
        x += width;
        // False means a refresh happened during a delegate call, so this pass's index and widths
        // may no longer fit the components.
        if (!showRows(component, width)) return;
    }
}

// Brings one wheel up to date: works out which rows are visible, retires the views no longer
// wanted, then moves or makes the rest. Returns false as soon as a delegate call has led to a
// refresh.
bool PickerView::showRows(long component, double width) {
    auto d = delegate();
    auto generation = generation_;
    double rowHeight = d ? d->pickerViewRowHeightForComponent(*this, component) : kDefaultRowHeight;
    if (generation != generation_) return false;
    // Written as a negation so that NaN also falls back to the default; the height is a divisor
    // below.
    if (!(rowHeight > 0)) rowHeight = kDefaultRowHeight;
    // Taken only after the generation check, because a refresh can resize the vector and leave
    // such a reference dangling.
    Component& c = components_[static_cast<std::size_t>(component)];
    double height = bounds().height();
    // The selected row sits in the middle; the rows around it fill the wheel.
    auto top = [&](long row) { return height / 2 - rowHeight / 2 + static_cast<double>(row - c.selected) * rowHeight; };
    std::map<long, Rect> wanted;
    if (c.selected >= 0) {
        // Bounds the search before the exact test. With a height of 216 and rows of 32, reach is
        // ceil(6.75) + 1 = 8 on either side; the selected row's top is at 92, and the test keeps
        // just the rows from 3 above to 3 below it.
        long reach = static_cast<long>(std::ceil(height / rowHeight)) + 1;
        for (long row = std::max(0L, c.selected - reach); row <= std::min(c.rows - 1, c.selected + reach); ++row) {
            Rect r{0, top(row), width, rowHeight};
            if (r.maxY() > 0 && r.minY() < height) wanted[row] = r;
        }
    }
    // A view stays only if its row is still wanted and the component is not stale. The others
    // leave the wheel and wait in the reuse list.
    for (auto it = c.shown.begin(); it != c.shown.end();) {
        if (!c.stale && wanted.count(it->first)) {
            ++it;
            continue;
        }
        it->second->removeFromSuperview();
        c.reusable.push_back(it->second);
        it = c.shown.erase(it);
    }
    // Cleared before the delegate is asked for views, so a viewForRowForComponent call from inside
    // that callback looks up the shown rows instead of arranging again.
    c.stale = false;
    for (auto& [row, rect] : wanted) {
        if (auto it = c.shown.find(row); it != c.shown.end()) {
            it->second->setFrame(rect);
            continue;
        }
        ViewRef reusing;
        if (!c.reusable.empty()) {
            reusing = c.reusable.back();
            c.reusable.pop_back();
        }
        ViewRef view = makeRowView(row, component, reusing);
        // Checked before c is touched again, since the delegate call may have rebuilt the
        // components.
        if (generation != generation_) return false;
        if (!view) continue;
        view->setFrame(rect);
        c.wheel->addSubview(view);
        c.shown[row] = view;
    }
    return true;
}

// The delegate's own view comes first. Otherwise a title label is used, recycling the old view
// when it is a Label; a recycled one keeps its font and colours.
ViewRef PickerView::makeRowView(long row, long component, ViewRef reusing) {
    auto d = delegate();
    if (d)
        if (auto view = d->pickerViewViewForRowForComponentReusingView(*this, row, component, reusing)) return view;
    auto label = std::dynamic_pointer_cast<Label>(reusing);
    if (!label) {
        label = std::make_shared<Label>();
        label->setFont(Font::systemFontOfSize(kRowFontSize));
        label->setTextAlignment(TextAlignment::Center);
        label->setBackgroundColor(Color::clearColor());
    }
    // Set on recycled labels too, as they still carry another row's text. Without a delegate the
    // row is blank.
    label->setText(d ? d->pickerViewTitleForRowForComponent(*this, row, component) : std::string{});
    return label;
}

}  // namespace ui

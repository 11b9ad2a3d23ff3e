// Picker views: one wheel per component, each showing its rows around the selected one. A row
// shows the view its delegate makes (handed a row view that went out of sight, for reuse) or,
// when the delegate makes none, a label with the row's title. Selecting in code tells the
// delegate nothing; a person's spin does (didSelectRow). Main thread only.
#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual long numberOfComponentsInPickerView(PickerView& pickerView) = 0;
    virtual long pickerViewNumberOfRowsInComponent(PickerView& pickerView, long component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    // The row's view; none (the default) shows the title instead. `reusingView` is a view this
    // component showed before and no longer does, or null.
    virtual ViewRef pickerViewViewForRowForComponentReusingView(PickerView& pickerView, long row, long component,
                                                                const ViewRef& reusingView) {
        (void)pickerView;
        (void)row;
        (void)component;
        (void)reusingView;
        return nullptr;
    }
    virtual std::string pickerViewTitleForRowForComponent(PickerView& pickerView, long row, long component) {
        (void)pickerView;
        (void)row;
        (void)component;
        return {};
    }
    virtual void pickerViewDidSelectRowInComponent(PickerView& pickerView, long row, long component) {
        (void)pickerView;
        (void)row;
        (void)component;
    }
    // Defaults: 32 points; the picker's width shared equally.
    virtual double pickerViewRowHeightForComponent(PickerView& pickerView, long component);
    virtual double pickerViewWidthForComponent(PickerView& pickerView, long component);
};

class PickerView : public View {
public:
    static constexpr double kDefaultRowHeight = 32;

    PickerView();
    explicit PickerView(const Rect& frame);

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<PickerViewDataSource>& dataSource);
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PickerViewDelegate>& delegate);
    bool showsSelectionIndicator = false;

    long numberOfComponents();
    long numberOfRowsInComponent(long component);
    // Asks the data source again, keeps each selection within its component's rows (a component
    // that gains its first rows selects row 0) and rebuilds the rows on show.
    void reloadAllComponents();
    void reloadComponent(long component);

    // -1 when the component has no rows.
    long selectedRowInComponent(long component);
    // Out-of-range rows are clamped to the component's rows.
    void selectRow(long row, long component, bool animated);
    // The view showing the row, or null when it is out of sight.
    ViewRef viewForRowForComponent(long row, long component);
    // A person spins the component's wheel to the row and lets go.
    void simulateSpinToRow(long row, long component);

    void layoutSubviews() override;

private:
    struct Component {
        long rows = 0;
        long selected = -1;
        ViewRef wheel;
        std::map<long, ViewRef> shown;   // row -> its view
        std::vector<ViewRef> reusable;
        bool stale = true;               // rows must be asked for again
    };

    void refresh();
    void ensureComponents();
    // Places the wheels and shows each one's rows around its selection.
    void arrange();
    // False when a delegate call reloaded the picker meanwhile.
    bool showRows(long component, double width);
    ViewRef makeRowView(long row, long component, ViewRef reusing);

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<Component> components_;
    bool loaded_ = false;
    // Bumped by every refresh, so a pass that called out can tell its components were replaced.
    unsigned long generation_ = 0;
};
using PickerViewRef = std::shared_ptr<PickerView>;

}  // namespace ui

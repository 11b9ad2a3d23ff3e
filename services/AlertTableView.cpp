/*
 * Shows a list of choices inside an alert and reports the outcome to a caller. initWithCaller
 * wires one object as alert, alert delegate, table delegate and data source, and sizes the table
 * from the row count. A tapped row and the Cancel button take separate paths to the caller's
 * didSelectRowAtIndex. The dismissal callback then clears the rows, caller and context, so both
 * paths hold on to what they need before that can happen.
 */
#include "services/AlertTableView.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

namespace {
// One identifier is enough because the cells differ only in their text, which is set again on each
// use.
constexpr const char* kCellIdentifier = "ABC";
}  // namespace

// Four rows give 172 and five give 215, while six or more give the fixed 207, slightly less than
// five full rows. No rows give a height of 0.
long AlertTableView::tableHeightForRows(std::size_t rows) {
    if (rows > static_cast<std::size_t>(kMaxRowsWithoutScrolling)) return static_cast<long>(kScrollingTableHeight);
    return static_cast<long>(kRowHeight) * static_cast<long>(rows);
}

std::shared_ptr<AlertTableView> AlertTableView::initWithCaller(std::shared_ptr<AlertTableViewDelegate> caller,
                                                               std::vector<std::string> data, const std::string& title,
                                                               fnd::Value andContext,
                                                               std::shared_ptr<ui::Button> sortButton) {
    auto alert = std::make_shared<AlertTableView>();
    alert->setTitle(title);
    alert->setCancelButtonIndex(alert->addButtonWithTitle("Cancel"));
    alert->setDelegate(alert);
    alert->caller = std::move(caller);
    alert->data = std::move(data);
    alert->context = std::move(andContext);
    alert->btnSort = std::move(sortButton);
    // Counts the member, not the parameter, which has been moved from by now.
    alert->tableHeight = tableHeightForRows(alert->data.size());

    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, kTableWidth, static_cast<double>(alert->tableHeight)),
                                                 ui::TableViewStyle::Plain);
    table->setRowHeight(kRowHeight);
    table->setBackgroundColor(ui::Color::clearColor());
    table->setScrollEnabled(true);
    table->setDelegate(alert);
    table->setDataSource(alert);
    alert->myTableView = table;
    alert->setTransform(ui::AffineTransform::makeTranslation(0, 10));
    alert->setAccessoryView(table);
    return alert;
}

void AlertTableView::alertViewClickedButtonAtIndex(ui::AlertView&, long) {
    // The only button is Cancel; a row's choice dismisses without a click.
    auto target = caller;
    // The local copy keeps the caller alive through its own callback, even if that leads to this
    // alert dropping its reference.
    if (target) target->didSelectRowAtIndex(-1, context);
    // Only the Cancel path resets the sort image; after a row choice the button is left to the
    // caller.
    if (btnSort) btnSort->setImage(ui::Image::named("Search-Sort-Down-10"), ui::ControlStateBits::Normal);
}

void AlertTableView::alertViewDidDismissWithButtonIndex(ui::AlertView&, long) {
    data.clear();
    caller = nullptr;
    context = fnd::Value();
}

long AlertTableView::tableViewNumberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(data.size()); }

ui::TableViewCellRef AlertTableView::tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::Blue;
    cell->setBackgroundColor(ui::Color::clearColor());
    auto label = cell->textLabel();
    label->setFont(ui::Font::fontWithName("OrvaneSorel-Medium", 12));
    label->setTextColor(ui::Color::colorWithRed(0.2, 0.2, 0.2, 1));
    label->setBackgroundColor(ui::Color::clearColor());
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The bounds check yields a blank cell if the table asks for a row after the dismissal has
    // emptied the list.
    label->setText(row < data.size() ? data[row] : std::string());
    return cell;
}

void AlertTableView::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Taken first: the dismissal lets go of them.
    auto target = caller;
    // A copy, because the dismissal callback overwrites the member.
    fnd::Value chosenContext = context;
    // Index 0 is the Cancel button's, the only one added; the choice itself travels in the call
    // below.
    dismissWithClickedButtonIndex(0, true);
    if (target) target->didSelectRowAtIndex(indexPath.row, chosenContext);
}

/*
 * Lists the offers of a booking under a header row and takes the next step for the tapped one. The
 * base class maps rows to offers, fills the cells and measures them, while the subclasses supply
 * the header, the sizing cell and the action of a tap. configureBasicCell fills visible rows and
 * the sizing cell alike, so a height is measured on the same texts that are shown. A tap returns
 * as the button's tag, is resolved by itemAtRow and kept in selectedWorkshop; workshops then push
 * a details screen, and appointment types ask for their slots.
 */
#include "booking/BookingSelectionController.h"

#include "booking/BookingFlow.h"
#include "booking/BookingKind.h"
#include "booking/BookingTexts.h"
#include "booking/WorkshopDetailsController.h"

#include "platform/ui/Color.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

namespace {

constexpr const char* kRowIdentifier = "WorkshopSelectionCell";

// Sizing cells live to the process end, shared by every screen of their class.
ui::TableViewCellRef& processSizingCell(int kind) {
    // The array is allocated on the first call and never freed, so the cells are not destroyed
    // during process exit. Its entries start out null, which sizingCell takes as the sign to make
    // the cell, and the returned reference lets it store the result here.
    static auto* cells = new ui::TableViewCellRef[3];
    return cells[kind];
}
// These values index the array above, so another kind needs a larger array too. Workshop and
// appointment rows share a reuse identifier but come from different tables, hence an entry for
// each; the appointment header has a fixed height and needs none.
enum SizingKind { kWorkshopHeader, kWorkshopRow, kAppointmentRow };

}  // namespace

void BookingSelectionController::viewDidLoad() {
    InStoreBackController::viewDidLoad();
    if (auto navigation = navigationController()) {
        const ui::NavigationBarRef& bar = navigation->navigationBar();
        // While a push loads this view, the top item can still be the previous screen's, whose
        // title would label the back button. BookingRootController sets its own title again when
        // it reappears.
        if (auto item = bar->topItem()) item->setTitle("");
        bar->setTintColor(ui::Color::whiteColor());
    }
}

WorkshopModelRef BookingSelectionController::itemAtRow(long row) const {
    // Filling, measuring and taps all go through this check. With 2 offers, row 1 gives mList[0]
    // and row 2 gives mList[1], while rows 0 and 3 give null.
    if (row < 1 || row > static_cast<long>(mList.count())) return nullptr;
    return mList[static_cast<std::size_t>(row - 1)].objectAs<WorkshopModel>();
}

long BookingSelectionController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(mList.count()) + 1;
}

ui::TableViewCellRef BookingSelectionController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& indexPath) {
    if (indexPath.row == 0) return headerCell(tableView, indexPath);
    return basicCellAtIndexPath(indexPath);
}

ui::TableViewCellRef BookingSelectionController::basicCellAtIndexPath(const ui::IndexPath& indexPath) {
    auto table = tableView.lock();
    // The table reference is weak; once it has expired a bare cell stands in, so the caller still
    // gets a cell and not null.
    if (!table) return std::make_shared<ui::TableViewCell>();
    ui::TableViewCellRef cell = table->dequeueReusableCellWithIdentifier(kRowIdentifier, indexPath);
    if (auto row = std::dynamic_pointer_cast<WorkshopSelectionCell>(cell)) configureBasicCell(*row, indexPath);
    return cell;
}

void BookingSelectionController::configureBasicCell(WorkshopSelectionCell& cell, const ui::IndexPath& indexPath) {
    if (auto button = cell.btnTouch.lock()) {
        // A reused row, or the sizing cell, keeps one action: this screen's.
        button->removeTarget(nullptr, ui::ControlEvent::TouchUpInside);
        button->addTarget(selfAs<BookingSelectionController>(), &BookingSelectionController::onTouchItem,
                          ui::ControlEvent::TouchUpInside);
        button->setTag(indexPath.row);
    }
    if (auto box = cell.box.lock()) booking::setGreyFrame(*box);
    WorkshopModelRef item = itemAtRow(indexPath.row);
    // A row without an offer gets empty texts, because a reused cell would otherwise keep those of
    // its former row.
    if (auto label = cell.title.lock()) label->setText(item ? booking::displayText(item->name) : "");
    if (auto label = cell.details.lock()) label->setText(item ? booking::displayText(item->details) : "");
}

double BookingSelectionController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath) {
    if (indexPath.row == 0) return headerHeight(tableView);
    ui::TableViewCellRef cell = sizingCell(rowSizingCell(), tableView, kRowIdentifier);
    auto row = std::dynamic_pointer_cast<WorkshopSelectionCell>(cell);
    if (!row) return tableView.rowHeight();
    // The sizing cell is shared by all rows of this kind, so it is filled with this row's offer
    // right before it is measured; the next row overwrites it. A cell of an unexpected class falls
    // back to the table's rowHeight above.
    configureBasicCell(*row, indexPath);
    return calculateHeightForConfiguredSizingCell(*row);
}

double BookingSelectionController::calculateHeightForConfiguredSizingCell(ui::TableViewCell& sizingCell) {
    auto table = tableView.lock();
    const double width = table ? table->bounds().width() : sizingCell.bounds().width();
    // Wrapped text needs more height on a narrower table, so the width is fixed first. The height
    // of 0 is only a start, as the fitting below works out the real one.
    sizingCell.setBounds(ui::Rect{0, 0, width, 0});
    sizingCell.setNeedsLayout();
    // Forces the layout now, so the measurement uses the new width and texts and not those of the
    // previous row.
    sizingCell.layoutIfNeeded();
    // A target size of zero asks Auto Layout for the smallest size that satisfies the content's
    // constraints.
    return sizingCell.contentView()->systemLayoutSizeFittingSize({0, 0}).height;
}

ui::TableViewCellRef BookingSelectionController::sizingCell(ui::TableViewCellRef& cell, ui::TableView& tableView,
                                                            const char* identifier) {
    // The dequeue form without an index path is used because this runs while a height is being
    // asked for; the form with one can itself ask for the row's height and so lead back here.
    if (!cell) cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    return cell;
}

// Workshops.

ui::TableViewCellRef WorkshopSelectionController::headerCell(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    ui::TableViewCellRef cell = tableView.dequeueReusableCellWithIdentifier("SelectionTopCell", indexPath);
    if (auto top = std::dynamic_pointer_cast<SelectionTopCell>(cell))
        if (auto label = top->lblBottom.lock()) label->setText(kPrompt);
    return cell;
}

double WorkshopSelectionController::headerHeight(ui::TableView& tableView) {
    auto top = std::dynamic_pointer_cast<SelectionTopCell>(
        sizingCell(processSizingCell(kWorkshopHeader), tableView, "SelectionTopCell"));
    if (!top) return tableView.rowHeight();
    // This must be the same text that headerCell sets, or the header's height would not fit the
    // prompt it shows.
    if (auto label = top->lblBottom.lock()) label->setText(kPrompt);
    return calculateHeightForConfiguredSizingCell(*top);
}

ui::TableViewCellRef& WorkshopSelectionController::rowSizingCell() const { return processSizingCell(kWorkshopRow); }

void WorkshopSelectionController::onTouchItem(ui::Button& sender) {
    fnd::log(fnd::format("%ld", sender.tag()));
    WorkshopModelRef item = itemAtRow(sender.tag());
    // A tag with no offer behind it, such as 0, ends here and leaves the earlier selectedWorkshop
    // in place.
    if (!item) return;
    selectedWorkshop = item;
    auto details = std::dynamic_pointer_cast<WorkshopDetailsController>(
        BookingKind::workshops().instantiate("WorkshopDetailsController"));
    auto navigation = navigationController();
    if (!details || !navigation) return;
    details->setSelectedWorkshop(selectedWorkshop);
    details->setStoreLocation(storeLocation);
    details->displayTitle = title();
    navigation->pushViewController(details, true);
}

// Appointment types.

AppointmentSelectionController::AppointmentSelectionController()
    : ScheduleRequester(this, BookingKind::appointments()) {}

void AppointmentSelectionController::viewDidLoad() {
    BookingSelectionController::viewDidLoad();
    // Observing begins at load, before a row can be tapped, so a reply to askForSchedules finds
    // its observer.
    observeSchedules();
}

ui::TableViewCellRef AppointmentSelectionController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                   const ui::IndexPath& indexPath) {
    fnd::log(fnd::format("### %ld", indexPath.row));
    return BookingSelectionController::tableViewCellForRowAtIndexPath(tableView, indexPath);
}

ui::TableViewCellRef AppointmentSelectionController::headerCell(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) {
    // Nothing is filled in here: the header keeps the layout's texts, which is why headerHeight
    // can return a constant.
    return tableView.dequeueReusableCellWithIdentifier("AppointmentSelectionTopCell", indexPath);
}

ui::TableViewCellRef& AppointmentSelectionController::rowSizingCell() const {
    return processSizingCell(kAppointmentRow);
}

void AppointmentSelectionController::onTouchItem(ui::Button& sender) {
    fnd::log(fnd::format("%ld", sender.tag()));
    WorkshopModelRef item = itemAtRow(sender.tag());
    if (!item) return;
    // The offer is stored before asking, because scheduledItem hands selectedWorkshop to the
    // ScheduleRequester side of this class.
    selectedWorkshop = item;
    askForSchedules();
}

/*
 * Lays a booked list out as one section, with the count header in row 0, the booked items in rows
 * 1 to count and the action row after them. The row methods ask bookedItems() afresh at each call,
 * so item n of the list sits in row n + 1. A booked row's button carries its row in its tag, and
 * onTouchItem turns that tag back into an item, copies the item with the store and customer data
 * into a new record and pushes the summary.
 */
#include "booking/BookedListController.h"

#include "booking/AppointmentCells.h"
#include "booking/BookingFlow.h"
#include "booking/BookingTexts.h"
#include "booking/RegistrationData.h"
#include "booking/WorkshopSummaryController.h"

#include "instore/InStoreVisit.h"
#include "services/Utils.h"

#include "platform/ui/NavigationController.h"

#include "platform/foundation/Text.h"

void BookedListController::viewDidLoad() {
    BookingRootController::viewDidLoad();
    setTitle(displayTitle);
    // Built once, since the booked rows and the records made from them show the same address.
    storeAddressLine = booking::storeAddressLine(gInStoreStore);
}

bool BookedListController::isCheckedIn(const fnd::Value& item) {
    // A missing value counts as checked in, but one that is present and not a string, such as a
    // boolean, counts as in progress.
    fnd::Value checkedIn = item["ischeckedin"];
    if (checkedIn.isAbsent()) return true;
    return checkedIn.isString() && fnd::text::caseInsensitiveEquals(checkedIn.str(), "Y");
}

long BookedListController::numberOfSectionsInTableView(ui::TableView&) { return 1; }

long BookedListController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // Three items give five rows: header 0, items 1 to 3, action 4. An empty list still has two.
    return static_cast<long>(bookedItems().count()) + 2;
}

double BookedListController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const long items = static_cast<long>(bookedItems().count());
    if (indexPath.row == 0) return kTopRowHeight;
    // Must come before the subscript below: it keeps row - 1 within the items. With no items, row
    // 1 already is the action row.
    if (indexPath.row > items) return kActionRowHeight;
    return isCheckedIn(bookedItems()[indexPath.row - 1]) ? kCheckedInRowHeight : kInProgressRowHeight;
}

ui::TableViewCellRef BookedListController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath) {
    const fnd::Value items = bookedItems();
    const long count = static_cast<long>(items.count());
    if (indexPath.row == 0) {
        auto cell = tableView.dequeueReusableCellWithIdentifier("TopCell", indexPath);
        if (auto top = std::dynamic_pointer_cast<AppointmentTopCell>(cell))
            if (auto label = top->appointmentCount.lock()) label->setText(std::to_string(count));
        return cell;
    }
    if (indexPath.row > count) {
        auto cell = tableView.dequeueReusableCellWithIdentifier(kind().actionCell, indexPath);
        configureActionCell(*cell);
        return cell;
    }

    const fnd::Value item = items[indexPath.row - 1];
    // The height method picks by the same isCheckedIn test; if the two differed, a prototype would
    // be laid out at the other one's height.
    auto cell = tableView.dequeueReusableCellWithIdentifier(
        isCheckedIn(item) ? kind().checkedInCell : kind().inProgressCell, indexPath);
    auto row = std::dynamic_pointer_cast<AppointmentCell>(cell);
    if (!row) return cell;
    if (auto label = row->name.lock()) label->setText(booking::displayText(item["aptname"]));
    if (auto label = row->date.lock()) label->setText(booking::displayText(item["aptdate"]));
    if (auto label = row->time.lock())
        label->setText(booking::joinedText(
            {booking::displayText(item["starttime"]), booking::displayText(item["endtime"])}, " - "));
    if (auto label = row->location.lock()) label->setText(storeAddressLine);
    if (auto box = row->box.lock()) booking::setGreyFrame(*box);
    if (auto button = row->btnTouch.lock()) {
        // Set at every fill, because a recycled cell still holds the tag of the row it showed
        // before.
        button->setTag(indexPath.row);
        button->removeTarget(this, ui::ControlEvent::TouchUpInside);   // a reused row keeps one action
        button->addTarget(selfAs<BookedListController>(), &BookedListController::onTouchItem,
                          ui::ControlEvent::TouchUpInside);
    }
    return cell;
}

void BookedListController::onTouchItem(ui::Button& sender) {
    const fnd::Value items = bookedItems();
    const long row = sender.tag();
    // Keeps row - 1 in range; tag 0, the header's row, opens nothing.
    if (row < 1 || row > static_cast<long>(items.count())) return;
    const fnd::Value item = items[row - 1];

    auto record = std::make_shared<RegistrationData>();
    record->setName(item["aptname"]);
    record->setDate(item["aptdate"]);
    record->setStartTime(item["starttime"]);
    record->setEndTime(item["endtime"]);
    record->setLocation(storeAddressLine);
    record->setMdn(Utils::sharedUtilsManager().mdn());
    record->setFirstName(gInStoreCustomerInfo["firstname"]);
    record->setLastName(gInStoreCustomerInfo["lastname"]);
    record->setEmail(gInStoreCustomerInfo["emailid"]);

    // Both kinds' summary scenes must be WorkshopSummaryControllers. Any other class fails the
    // cast and the tap does nothing.
    auto summary = std::dynamic_pointer_cast<WorkshopSummaryController>(kind().instantiate(kind().summaryIdentifier));
    auto navigation = navigationController();
    if (!summary || !navigation) return;
    summary->displayTitle = kind().summaryTitle ? kind().summaryTitle : displayTitle;
    summary->setRegistrationData(record);
    navigation->pushViewController(summary, true);
}

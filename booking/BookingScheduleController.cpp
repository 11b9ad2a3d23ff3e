/*
 * Shows an offer's time slots as a table and carries the tapped slot into a new booking. Row 0 is
 * the header and row n stands for slot n - 1 of mList, a shift that the row count, the cells and
 * the tap handler must all share. The button's tag brings the row from the cell to onTouchItem,
 * which copies slot and offer into a RegistrationData for the attendee form. The offer has to be
 * set before the view loads, because viewDidLoad takes the list from it.
 */
#include "booking/BookingScheduleController.h"

#include "booking/BookingFlow.h"
#include "booking/BookingRegistrationController.h"
#include "booking/BookingTexts.h"
#include "booking/RegistrationData.h"
#include "booking/ScheduleCells.h"

#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"

#include "platform/foundation/Format.h"

void BookingScheduleController::viewDidLoad() {
    InStoreBackController::viewDidLoad();
    // Without an offer mList stays the empty array it began as, so the table has its header row
    // alone.
    if (workshop) mList = workshop->mScheduleList;
}

long BookingScheduleController::numberOfSectionsInTableView(ui::TableView&) { return 1; }

long BookingScheduleController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // The extra row is the header: 3 slots give 4 rows, numbered 0 to 3.
    return static_cast<long>(mList.count()) + 1;
}

double BookingScheduleController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    return indexPath.row == 0 ? kTopRowHeight : kSlotRowHeight;
}

ui::TableViewCellRef BookingScheduleController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                              const ui::IndexPath& indexPath) {
    using booking::displayText;
    if (indexPath.row == 0) {
        ui::TableViewCellRef cell = tableView.dequeueReusableCellWithIdentifier("ScheduleTopCell", indexPath);
        if (auto top = std::dynamic_pointer_cast<ScheduleTopCell>(cell)) {
            if (auto label = top->lblTitle.lock()) label->setText(workshop ? displayText(workshop->name) : "");
            if (auto label = top->lblLocation.lock()) label->setText(storeLocation);
        }
        return cell;
    }

    ui::TableViewCellRef cell = tableView.dequeueReusableCellWithIdentifier("WorkshopScheduleCell", indexPath);
    auto row = std::dynamic_pointer_cast<WorkshopScheduleCell>(cell);
    auto slot = mList[static_cast<std::size_t>(indexPath.row - 1)].objectAs<ScheduleItem>();
    // A cell of another class, or an entry that is not a ScheduleItem, is returned as dequeued,
    // because the table still needs a cell for the row.
    if (!row || !slot) return cell;
    if (auto button = row->btnTouch.lock()) {
        button->removeTarget(nullptr, ui::ControlEvent::TouchUpInside);   // a reused row keeps one action
        button->addTarget(selfAs<BookingScheduleController>(), &BookingScheduleController::onTouchItem,
                          ui::ControlEvent::TouchUpInside);
        // Written on every fill, since a reused cell still carries the tag of the row it showed
        // before.
        button->setTag(indexPath.row);
    }
    if (auto box = row->box.lock()) {
        booking::setGreyFrame(*box);
        const ui::LayerRef& layer = box->layer();
        layer->setShadowColor(ui::Color::colorWithRed(0.345, 0.353, 0.361, 1));
        layer->setShadowOffset(ui::Size{5, 5});
        layer->setShadowOpacity(0.3f);
        // The shadow is drawn outside the layer's bounds, so masking to them would cut it off.
        layer->setMasksToBounds(false);
    }
    if (auto label = row->lblDate.lock()) label->setText(displayText(slot->date));
    if (auto label = row->lblTime.lock())
        label->setText(fnd::format(" - %@ - %@", displayText(slot->startTime), displayText(slot->endTime)));
    if (auto label = row->lblSlots.lock())
        label->setText(fnd::format("%@ SLOTS AVAILABLE", displayText(slot->availableSlot)));
    return cell;
}

void BookingScheduleController::onTouchItem(ui::Button& sender) {
    const long row = sender.tag();
    // The tag is checked before it becomes an index: with 3 slots, 1 to 3 pass, while 0 and 4 are
    // ignored. The offer is needed as well, for the name and category copied below.
    if (row < 1 || row > static_cast<long>(mList.count()) || !workshop) return;
    auto slot = mList[static_cast<std::size_t>(row - 1)].objectAs<ScheduleItem>();
    if (!slot) return;

    // Each tap makes its own RegistrationData, so choosing another slot after going back does not
    // alter the object given to the earlier form.
    auto booking = std::make_shared<RegistrationData>();
    booking->setScheduleId(slot->id);
    booking->setName(workshop->name);
    booking->setCategoryName(workshop->categoryName);
    booking->setDate(slot->date);
    booking->setStartTime(slot->startTime);
    booking->setEndTime(slot->endTime);
    booking->setLocation(storeLocation);

    auto form = std::dynamic_pointer_cast<BookingRegistrationController>(kind_.instantiate(kind_.registrationIdentifier));
    auto navigation = navigationController();
    if (!form || !navigation) return;
    form->displayTitle = title();
    form->setRegistrationData(booking);
    navigation->pushViewController(form, true);
}

void WorkshopScheduleController::viewDidLoad() {
    BookingScheduleController::viewDidLoad();
    // Unlike the header row's labels, these two are filled once, at load, so categoryName and
    // storeLocation must be set by then.
    if (auto label = lblCategory.lock()) label->setText(categoryName);
    if (auto label = store.lock()) label->setText(storeLocation);
}

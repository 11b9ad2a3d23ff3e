/*
 * Asks for an offer's time slots and turns the reply into a pushed schedule screen.
 * askForSchedules sends the request under an overlay, and the outcome comes back as a notification
 * to requestSucccess or requestFailed, which both lift that overlay. observeSchedules has to run
 * before the request, or the reply finds no handler here. The filtered slots travel to the next
 * screen on the offer item itself.
 */
#include "booking/ScheduleRequester.h"

#include "booking/BookingScheduleController.h"
#include "booking/BookingTexts.h"
#include "booking/WebRequestHandler.h"

#include "platform/ui/NavigationController.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

#include <memory>
#include <optional>

void ScheduleRequester::observeSchedules() {
    observeReply(kind_.slotSuccessNotification, &ScheduleRequester::requestSucccess);
    observeReply(kind_.slotFailureNotification, &ScheduleRequester::requestFailed);
}

void ScheduleRequester::askForSchedules() {
    WorkshopModelRef item = scheduledItem();
    if (!item) return;
    startIndicator();
    (void)WebRequestHandler::getManager().getSchedules(item->id, item->categoryId, kind_.command, newRequestToken());
}

bool ScheduleRequester::isTimeValid(const fnd::Value& storeCurrentTime, const fnd::Value& scheduleDate,
                                    const fnd::Value& scheduleTime) {
    // A fixed machine format: read the same whatever the device's language and region.
    fnd::DateFormatter formatter;
    formatter.setLocale("en_US_POSIX");
    formatter.setDateFormat("MM/dd/yyyy hh:mm a");
    // Date and time are joined into one text, such as "05/01/2024 02:30 PM", to match the format
    // set above.
    std::optional<double> start = formatter.dateFromString(fnd::format("%@ %@", scheduleDate, scheduleTime));
    // Milliseconds become seconds, the unit of the parsed start: 1700000000000 gives 1700000000.
    // The comparison below is strict, so a slot starting at exactly the store's time fails.
    const double storeTime = storeCurrentTime.doubleValue() / 1000;
    return start && storeTime < *start;
}

fnd::Value ScheduleRequester::scheduleList(const fnd::Value& reply) {
    fnd::Value list = fnd::Value::array();
    const fnd::Value storeTime = reply["storeCurrentTime"];
    for (const fnd::Value& slot : reply["scheduleItem"].elements()) {
        if (!isTimeValid(storeTime, slot["date"], slot["starttime"])) {
            fnd::log("Date is invalid");
            fnd::log(fnd::format("%@  %@", slot["date"], slot["starttime"]));
            continue;
        }
        auto item = std::make_shared<ScheduleItem>();
        item->setDate(slot["date"]);
        item->setStartTime(slot["starttime"]);
        item->setEndTime(slot["endtime"]);
        item->setAvailableSlot(slot["availableseats"]);
        item->setId(slot["id"]);
        list.append(item);
    }
    return list;
}

void ScheduleRequester::requestSucccess(const fnd::Value& object) {
    logOutcome("Success");
    WorkshopModelRef item = scheduledItem();
    // A reply with no slot left after the filter stores an empty list and still opens the schedule
    // screen.
    if (item) item->setMScheduleList(scheduleList(object));
    // Lifted before the checks below, so that an early return does not leave the overlay up.
    stopIndicator();

    ui::ViewController& asking = screen();
    auto schedule = std::dynamic_pointer_cast<BookingScheduleController>(kind_.instantiate(kind_.scheduleIdentifier));
    auto navigation = asking.navigationController();
    if (!item || !schedule || !navigation) return;
    schedule->setWorkshop(item);
    schedule->setStoreLocation(scheduledStoreLocation());
    schedule->displayTitle = asking.title();
    if (auto workshop = std::dynamic_pointer_cast<WorkshopScheduleController>(schedule))
        workshop->setCategoryName(booking::displayText(item->name));
    navigation->pushViewController(schedule, true);
}

void ScheduleRequester::requestFailed(const fnd::Value& object) {
    logOutcome("Failed");
    stopIndicator();
    std::string message = booking::displayText(object["statusmessage"]);
    // Covers a failure without a server message, such as one in transport, which is posted with an
    // empty object.
    if (message.empty()) message = kFailureText;
    showFailure(message);
}

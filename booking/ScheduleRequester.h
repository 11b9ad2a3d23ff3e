// The screens that ask for an offer's time slots (the workshop details, the appointment-type
// list): the slot request, the store-time filter that turns its reply into the slot list, then the
// schedule screen pushed, or the failure alert.
//
// Main thread. The slot notifications are observed from the screen's load; only the reply to this
// screen's own pending request is acted on, so a late reply cannot fill another offer's schedule.
#pragma once

#include "booking/BookingKind.h"
#include "booking/BookingRequester.h"
#include "booking/WorkshopModel.h"

#include "platform/ui/ViewController.h"

#include "platform/foundation/Value.h"

#include <string>

class ScheduleRequester : public BookingRequester {
public:
    static constexpr const char* kFailureText = "Unable to process. Please try later.";

    virtual ~ScheduleRequester() = default;

    // Outcomes of the slot request (object: the reply's "response", or absent).
    void requestSucccess(const fnd::Value& object);
    void requestFailed(const fnd::Value& object);

    // The slot test: whether the slot at `scheduleDate` ("MM/dd/yyyy") `scheduleTime` ("hh:mm a"),
    // a wall-clock time of the device's zone, starts after `storeCurrentTime` (milliseconds since
    // 1970, a number or a numeric text; absent counts as 0). A text that does not parse fails.
    static bool isTimeValid(const fnd::Value& storeCurrentTime, const fnd::Value& scheduleDate,
                            const fnd::Value& scheduleTime);
    // The store-time filter: of the reply's "scheduleItem", the slots that pass the slot test, as
    // ScheduleItem in reply order.
    static fnd::Value scheduleList(const fnd::Value& reply);

protected:
    ScheduleRequester(ui::ViewController* screen, const BookingKind& kind)
        : BookingRequester(screen), kind_(kind) {}

    // At load.
    void observeSchedules();
    // Overlay, then the slots of the scheduled item; nothing without one.
    void askForSchedules();

    // The offer whose slots are asked for, and the store-address line handed on with it.
    virtual WorkshopModelRef scheduledItem() const = 0;
    virtual std::string scheduledStoreLocation() const = 0;

private:
    const BookingKind& kind_;
};

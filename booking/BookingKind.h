// What tells the workshop flow from the appointment flow: storyboard, commands, notifications,
// cell identifiers, the screens each step pushes and the texts that differ. The booking screens
// are written once and take their kind from here.
#pragma once

#include "platform/ui/ViewController.h"

#include <string>

struct BookingKind {
    const char* storyboard;
    const char* command;                 // the offer-list and slot-list command
    const char* successNotification;     // of the offer list
    const char* failureNotification;
    const char* checkedInCell;           // reuse identifiers of a booked row
    const char* inProgressCell;
    const char* actionCell;              // the last row, which starts a new booking
    const char* selectionIdentifier;     // pushed when the offer list arrives
    const char* summaryIdentifier;       // pushed by a booked row
    // The failure text for "WKSP301" (nothing scheduled at this store), on each root.
    const char* noScheduleOnList;
    const char* noScheduleOnEmpty;
    // The summary's title; none: the booked list's own title.
    const char* summaryTitle;

    // The slot list of one offer.
    const char* slotSuccessNotification;
    const char* slotFailureNotification;
    // The screens of a booking after the selection, in the order they are pushed.
    const char* scheduleIdentifier;
    const char* registrationIdentifier;
    const char* reviewIdentifier;
    // Register and cancel.
    const char* registerCommand;
    const char* cancelCommand;
    const char* registrationSuccessNotification;
    const char* registrationFailureNotification;
    const char* cancelSuccessNotification;
    const char* cancelFailureNotification;
    // The review's sub-heading once registered.
    const char* enrolledText;

    // A scene of the kind's storyboard; null when there is none.
    ui::ViewControllerRef instantiate(const std::string& identifier) const;

    static const BookingKind& workshops();
    static const BookingKind& appointments();
};

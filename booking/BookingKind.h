// What tells the workshop flow from the appointment flow: storyboard, command, notifications,
// cell identifiers, the screens a root pushes and the texts that differ. The booking screens are
// written once and take their kind from here.
#pragma once

#include <string>

struct BookingKind {
    const char* storyboard;
    const char* command;                 // the offer-list command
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

    static const BookingKind& workshops();
    static const BookingKind& appointments();
};

// Base of the four roots of a booking flow (the booked lists and the empty screens): the in-store
// red bar on every appearance, the start of a new booking (overlay, then the kind's offer list),
// the offer list's outcome (push the selection screen, or the failure alert) and close; the cart
// button is the in-store master's.
//
// Main thread. A root acts only on the outcome of its own pending request (BookingRequester): a
// reply that arrives for an earlier flow, or after a close, is left alone. The observations end
// when the screen goes.
#pragma once

#include "booking/BookingKind.h"
#include "booking/BookingRequester.h"

#include "instore/InStoreMasterController.h"


#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class BookingRootController : public InStoreMasterController, public BookingRequester {
public:
    explicit BookingRootController(const BookingKind& kind) : BookingRequester(this), kind_(kind) {}

    const BookingKind& kind() const { return kind_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Overlay, then the kind's offer list; the request is not kept.
    void startNewBooking();

    // Outcomes of the offer list (object: the reply's "response", or absent).
    void requestSucccess(const fnd::Value& object);
    void requestFailed(const fnd::Value& object);

    // The screen that presented the booking flow dismisses it.
    void close();

protected:
    // The title the bar shows, and the one handed to the selection screen.
    virtual std::string screenTitle() const = 0;
    // The failure text for "WKSP301" on this screen.
    virtual std::string noScheduleText() const = 0;

private:
    void showListFailure(const fnd::Value& object);

    const BookingKind& kind_;
};

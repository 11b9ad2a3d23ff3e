// Base of the four roots of a booking flow (the booked lists and the empty screens): the in-store
// red bar on every appearance, the start of a new booking (overlay, then the kind's offer list),
// the offer list's outcome (push the selection screen, or the failure alert), close and cart.
//
// Main thread. A root acts only on the outcome of its own pending request: the request carries a
// token of this screen, and a reply that arrives for an earlier flow, or after a close, is left
// alone. The observations end when the screen goes.
#pragma once

#include "booking/BookingKind.h"

#include "services/CustomActivityIndicatorView.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class BookingRootController : public ui::ViewController {
public:
    explicit BookingRootController(const BookingKind& kind) : kind_(kind) {}

    const BookingKind& kind() const { return kind_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The loading overlay over the screen's view while the offer list is fetched.
    CustomActivityIndicatorViewRef customActivityIndicatorView;
    // The screen's one failure alert, made at the first failure and reused.
    std::shared_ptr<ui::AlertView> alert;

    void startIndicator();
    void stopIndicator();
    // Overlay, then the kind's offer list; the request is not kept.
    void startNewBooking();

    // Outcomes of the offer list (object: the reply's "response", or absent).
    void requestSucccess(const fnd::Value& object);
    void requestFailed(const fnd::Value& object);

    // The screen that presented the booking flow dismisses it.
    void close();
    void onCart();

protected:
    // The title the bar shows, and the one handed to the selection screen.
    virtual std::string screenTitle() const = 0;
    // The failure text for "WKSP301" on this screen.
    virtual std::string noScheduleText() const = 0;
    // A scene of the kind's storyboard; null when there is none.
    ui::ViewControllerRef instantiate(const std::string& identifier) const;

private:
    fnd::ObserverTokenRef observe(const char* name, void (BookingRootController::*handler)(const fnd::Value&));
    void showFailure(const fnd::Value& object);

    const BookingKind& kind_;
    fnd::Value pendingToken_;
    fnd::ObserverTokenRef successObserver_, failureObserver_;
};

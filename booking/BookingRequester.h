// What a booking screen that sends requests shares: the loading overlay over its view while a
// request runs, the token of its pending request, and its single failure alert.
//
// Main thread. A screen observes its replies from its load until it goes. A reply is handed to the
// screen only when it answers the screen's pending request, which it then ends: a reply to an
// earlier request, to a screen that has gone or to another screen is left alone.
#pragma once

#include "services/CustomActivityIndicatorView.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class BookingRequester {
public:
    // The loading overlay while a request runs.
    CustomActivityIndicatorViewRef customActivityIndicatorView;
    // The screen's one failure alert, made at the first failure and reused.
    std::shared_ptr<ui::AlertView> alert;

    void startIndicator();
    void stopIndicator();

protected:
    // `screen` is the controller this is a part of.
    explicit BookingRequester(ui::ViewController* screen) : screen_(*screen) {}
    ~BookingRequester() = default;
    BookingRequester(const BookingRequester&) = delete;
    BookingRequester& operator=(const BookingRequester&) = delete;

    // The token to send with a new request; replies to earlier ones no longer count.
    const fnd::Value& newRequestToken();
    // Hands the object of `name` to the handler of the screen (a T) when it answers the pending
    // request.
    template <class T>
    void observeReply(const char* name, void (T::*handler)(const fnd::Value&)) {
        std::weak_ptr<T> weak = screen_.selfAs<T>();
        observers_.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
            name, [weak, handler](const fnd::Notification& n) {
                auto self = weak.lock();
                if (self && static_cast<BookingRequester&>(*self).takeReply(n)) ((*self).*handler)(n.object);
            }));
    }
    // The failure alert (title "", one "OK" button) takes the message, and shows unless it does.
    void showFailure(const std::string& message, const std::shared_ptr<ui::AlertViewDelegate>& delegate = nullptr);
    // "<screen class>: <what>" on the console.
    void logOutcome(const char* what) const;
    ui::ViewController& screen() const { return screen_; }

private:
    bool takeReply(const fnd::Notification& notification);

    ui::ViewController& screen_;
    fnd::Value pendingToken_;
    std::vector<fnd::ObserverTokenRef> observers_;
};

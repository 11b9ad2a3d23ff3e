/*
 * Pairs each request with a fresh token and lets a reply through only if it carries the pending
 * one. Starting a new request replaces the token, and accepting a reply clears it.
 */
#include "booking/BookingRequester.h"

#include "booking/WebRequestHandler.h"

#include "services/Utils.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

#include <cstdint>

void BookingRequester::startIndicator() {
    // Removes a running overlay first, so two starts never stack two.
    stopIndicator();
    customActivityIndicatorView = Utils::addLoadingViewandTheViewToShowIn(screen_.view());
}

void BookingRequester::stopIndicator() {
    Utils::removeLoadingView(customActivityIndicatorView, screen_.view());
    customActivityIndicatorView = nullptr;
}

const fnd::Value& BookingRequester::newRequestToken() {
    // Unique across screens, so one screen's reply is never taken for another's.
    static std::int64_t counter = 0;
    pendingToken_ = fnd::Value(++counter);
    return pendingToken_;
}

bool BookingRequester::takeReply(const fnd::Notification& notification) {
    // The absent test matters: with nothing pending, a notification without a token would
    // otherwise compare equal and be accepted.
    if (pendingToken_.isAbsent() || notification.userInfo[WebRequestHandler::kRequestTokenKey] != pendingToken_)
        return false;
    pendingToken_ = {};
    return true;
}

void BookingRequester::showFailure(const std::string& message, const std::shared_ptr<ui::AlertViewDelegate>& delegate) {
    // The delegate is taken at the first failure only; later calls change just the message.
    if (!alert) alert = std::make_shared<ui::AlertView>("", message, delegate, "OK");
    alert->setMessage(message);
    if (!alert->isVisible()) alert->show();
}

void BookingRequester::logOutcome(const char* what) const { fnd::log(fnd::format("%@: %@", screen_.className(), what)); }

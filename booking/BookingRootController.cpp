#include "booking/BookingRootController.h"

#include "booking/BookingSelectionController.h"
#include "booking/BookingTexts.h"
#include "booking/WebRequestHandler.h"
#include "booking/WorkshopModel.h"

#include "services/Utils.h"

#include "platform/ui/Color.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

#include <cstdint>

namespace {

ui::ColorRef inStoreRed() { return ui::Color::colorWithRed(0.929, 0.110, 0.141, 1); }

// Each request of a root gets a token of its own, so a late reply is never mistaken for the
// answer to a later request.
fnd::Value nextRequestToken() {
    static std::int64_t counter = 0;
    return fnd::Value(++counter);
}

}  // namespace

void BookingRootController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    successObserver_ = observe(kind_.successNotification, &BookingRootController::requestSucccess);
    failureObserver_ = observe(kind_.failureNotification, &BookingRootController::requestFailed);
}

fnd::ObserverTokenRef BookingRootController::observe(const char* name,
                                                     void (BookingRootController::*handler)(const fnd::Value&)) {
    std::weak_ptr<BookingRootController> weak = selfAs<BookingRootController>();
    return fnd::NotificationCenter::defaultCenter().addObserver(name, [weak, handler](const fnd::Notification& n) {
        auto self = weak.lock();
        if (!self || self->pendingToken_.isAbsent()) return;
        if (n.userInfo[WebRequestHandler::kRequestTokenKey] != self->pendingToken_) return;
        ((*self).*handler)(n.object);
    });
}

void BookingRootController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        const ui::NavigationBarRef& bar = navigation->navigationBar();
        bar->setTintColor(inStoreRed());
        bar->setBarTintColor(inStoreRed());
        bar->setTranslucent(false);
    }
    navigationItem()->setTitle(screenTitle());
}

void BookingRootController::startIndicator() {
    stopIndicator();
    customActivityIndicatorView = Utils::addLoadingViewandTheViewToShowIn(view());
}

void BookingRootController::stopIndicator() {
    Utils::removeLoadingView(customActivityIndicatorView, view());
    customActivityIndicatorView = nullptr;
}

void BookingRootController::startNewBooking() {
    startIndicator();
    pendingToken_ = nextRequestToken();
    (void)WebRequestHandler::getManager().getWrokshopAppointments(kind_.command, pendingToken_);
}

void BookingRootController::requestSucccess(const fnd::Value& object) {
    fnd::log(fnd::format("%@: Success", className()));
    pendingToken_ = {};
    fnd::Value location = object["location"].firstObject();
    if (location.isAbsent()) {
        fnd::log("Response not found");
        // Nothing to book from: the customer gets the failure text rather than a covered screen.
        stopIndicator();
        showFailure(object);
        return;
    }

    fnd::Value offers = fnd::Value::array();
    for (const fnd::Value& entry : location["event"]["eventDetails"].elements()) {
        auto model = std::make_shared<WorkshopModel>();
        model->setName(entry["name"]);
        model->setCategoryName(entry["categoryName"]);
        model->setDetails(entry["description"]);
        model->setId(entry["id"]);
        model->setCategoryId(entry["categoryId"]);
        offers.append(model);
    }

    stopIndicator();
    auto selection = std::dynamic_pointer_cast<BookingSelectionController>(instantiate(kind_.selectionIdentifier));
    auto navigation = navigationController();
    if (!selection || !navigation) return;
    selection->setMList(offers);
    selection->setStoreLocation(booking::storeAddressLine(location));
    selection->setDisplayTitle(screenTitle());
    navigation->pushViewController(selection, true);
}

void BookingRootController::requestFailed(const fnd::Value& object) {
    fnd::log(fnd::format("%@: Failed", className()));
    pendingToken_ = {};
    stopIndicator();
    showFailure(object);
}

void BookingRootController::showFailure(const fnd::Value& object) {
    std::string message = booking::displayText(object["statusmessage"]);
    if (message.empty()) message = "Unable to process.";
    else if (message == "WKSP301") message = noScheduleText();

    if (!alert) alert = std::make_shared<ui::AlertView>("", message, nullptr, "OK");
    alert->setMessage(message);
    if (!alert->isVisible()) alert->show();
}

ui::ViewControllerRef BookingRootController::instantiate(const std::string& identifier) const {
    auto storyboard = ui::Storyboard::storyboardWithName(kind_.storyboard);
    return storyboard ? storyboard->instantiateViewControllerWithIdentifier(identifier) : nullptr;
}

void BookingRootController::close() {
    if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
}

void BookingRootController::onCart() {
    auto storyboard = ui::Storyboard::storyboardWithName("InStoreCart");
    if (auto cart = storyboard ? storyboard->instantiateViewControllerWithIdentifier("cart") : nullptr)
        presentViewController(cart, true);
}

/*
 * Fetches the store's offers for a new booking and turns the reply into a selection screen.
 * startNewBooking covers the screen and sends the request; requestSucccess rebuilds the entries as
 * WorkshopModel objects and pushes them together with the store's address line. A success reply
 * without a location and a failure reply both end in showListFailure, which picks the text. Either
 * outcome takes the overlay down before it shows anything.
 */
#include "booking/BookingRootController.h"

#include "booking/BookingFlow.h"
#include "booking/BookingSelectionController.h"
#include "booking/BookingTexts.h"
#include "booking/WebRequestHandler.h"
#include "booking/WorkshopModel.h"

#include "instore/InStoreStyle.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include "platform/foundation/Log.h"

void BookingRootController::viewDidLoad() {
    InStoreMasterController::viewDidLoad();
    observeReply(kind_.successNotification, &BookingRootController::requestSucccess);
    observeReply(kind_.failureNotification, &BookingRootController::requestFailed);
}

void BookingRootController::viewWillAppear(bool animated) {
    InStoreMasterController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        const ui::NavigationBarRef& bar = navigation->navigationBar();
        // The bar is shared by the screens of the navigation controller, and a selection screen
        // tints it white when it loads, so the colours are set again on each appearance and not
        // once at load.
        bar->setTintColor(InStoreStyle::red());
        bar->setBarTintColor(InStoreStyle::red());
        bar->setTranslucent(false);
    }
    // A selection screen blanks the title of the bar's top item while loading, and that item can
    // be this screen's, so the title is put back here.
    navigationItem()->setTitle(screenTitle());
}

void BookingRootController::startNewBooking() {
    // The overlay started here is removed by the two outcome methods, so a new path through either
    // of them must also reach stopIndicator.
    startIndicator();
    (void)WebRequestHandler::getManager().getWrokshopAppointments(kind_.command, newRequestToken());
}

void BookingRootController::requestSucccess(const fnd::Value& object) {
    logOutcome("Success");
    fnd::Value location = object["location"].firstObject();
    if (location.isAbsent()) {
        fnd::log("Response not found");
        // Nothing to book from: the customer gets the failure text rather than a covered screen.
        // A success reply's own message ("OK") says nothing about that.
        stopIndicator();
        showListFailure(fnd::Value());
        return;
    }

    fnd::Value offers = fnd::Value::array();
    // Reply order is kept. An empty eventDetails array still leads to the selection screen, which
    // then has its header row alone.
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
    auto selection = std::dynamic_pointer_cast<BookingSelectionController>(kind_.instantiate(kind_.selectionIdentifier));
    auto navigation = navigationController();
    if (!selection || !navigation) return;
    selection->setMList(offers);
    selection->setStoreLocation(booking::storeAddressLine(location));
    selection->displayTitle = screenTitle();
    navigation->pushViewController(selection, true);
}

void BookingRootController::requestFailed(const fnd::Value& object) {
    logOutcome("Failed");
    stopIndicator();
    showListFailure(object);
}

void BookingRootController::showListFailure(const fnd::Value& object) {
    // displayText gives "" for a missing statusmessage, which selects the general text. "WKSP301"
    // is replaced by the subclass's wording, and other messages are shown as they came.
    std::string message = booking::displayText(object["statusmessage"]);
    if (message.empty()) message = "Unable to process.";
    else if (message == "WKSP301") message = noScheduleText();
    showFailure(message);
}

void BookingRootController::close() { booking::closeFlow(*this); }

/*
 * Fills a booking card from its JSON and opens the matching booking flow when the card is touched.
 * setCardDetails stores the booked list and its count, and cardTouched reads them to choose
 * between the list of bookings and the empty screen, so setCardDetails has to run first. flowFor
 * links the card's name to the storyboard and scenes of its flow. The chosen screen is presented
 * over the in-store root inside a navigation controller of its own.
 */
#include "booking/InStoreAppointmentCardView.h"

#include "booking/InStoreAppointmentsController.h"
#include "booking/InStoreWorkshopsViewController.h"
#include "booking/NoBookingController.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Format.h"

#include <optional>

namespace {

// The booking flow of a card kind: its storyboard, hit counter and the two root scenes.
struct Flow {
    // The pointers refer to string literals, so a Flow can be copied and returned without owning
    // anything. Both scene names must exist in the storyboard named here.
    const char* storyboard;
    const char* hit;
    const char* bookedScene;
    const char* emptyScene;
};

std::optional<Flow> flowFor(const std::string& cardName) {
    if (cardName == "workshop") return Flow{"InStoreWorkshops", "workshop", "Workshops", "NoWorkshops"};
    if (cardName == "appointment")
        return Flow{"Appointments", "appointment", "AppointmentsController", "NoAppointmentsController"};
    // An unknown card name gives no flow, and cardTouched then does nothing, not even count a hit.
    return std::nullopt;
}

}  // namespace

void InStoreAppointmentCardView::setCardDetails() {
    if (auto circle = circleView.lock()) {
        // Half the width as radius turns a square view into a circle: a width of 40 gives 20.
        circle->layer()->setCornerRadius(circle->frame().width() / 2);
        circle->setClipsToBounds(true);
    }
    uiPercentDifference = Utils::uiScreenPercentage(uiBaseSize);
    Utils::changeFontSizeFromScreenPercentage(titleLabel.lock(), uiBaseSize);
    Utils::changeFontSizeFromScreenPercentage(circleLabel.lock(), uiBaseSize);

    // Content that is not an array is replaced by an absent value, so it is not taken for a list
    // of bookings.
    bookedList = cardJson["content"].isArray() ? cardJson["content"] : fnd::Value();
    bookedCount = bookedList.count();
    if (bookedCount > 0) {
        if (auto label = circleLabel.lock()) label->setText(fnd::format("%ld", static_cast<long>(bookedCount)));
    } else if (auto circle = circleView.lock()) {
        // With nothing booked the badge is hidden and does not show a 0.
        circle->setHidden(true);
    }
    link = cardJson["linkaway"][0]["url"].str();
    setFrame(Utils::changeFrameFromScreenPercentage(frame(), uiBaseSize));
}

void InStoreAppointmentCardView::cardTouched(ui::Button& /*sender*/) {
    const std::optional<Flow> flow = flowFor(cardName.str());
    if (!flow) return;
    // Counted before the screen is built, so the touch counts even when the storyboard or the root
    // turns out to be unavailable.
    WebServiceManager::sharedWebServiceManager().doCountHit(flow->hit);

    auto board = ui::Storyboard::storyboardWithName(flow->storyboard);
    if (!board) return;
    const std::string title = cardJson["displaytitle"].str();
    ui::ViewControllerRef screen;
    if (bookedCount > 0) {
        screen = board->instantiateViewControllerWithIdentifier(flow->bookedScene);
        // The storyboard returns a general view controller, so the cast finds out which list
        // screen it is. List and title are set before the screen is presented.
        if (auto workshops = std::dynamic_pointer_cast<InStoreWorkshopsViewController>(screen)) {
            workshops->setWorkshopList(bookedList);
            workshops->setDisplayTitle(title);
        } else if (auto appointments = std::dynamic_pointer_cast<InStoreAppointmentsController>(screen)) {
            appointments->setAppointmentList(bookedList);
            appointments->setDisplayTitle(title);
        }
    } else {
        screen = board->instantiateViewControllerWithIdentifier(flow->emptyScene);
        if (auto empty = std::dynamic_pointer_cast<NoBookingController>(screen)) {
            empty->setTitleText(title);
            empty->setSubtitleText(cardJson["displaysubtitle"].str());
            const fnd::Value label = cardJson["linkaway"][0]["value"];
            // A value that is not a string is passed on as nullopt, which keeps a missing label
            // distinct from an empty one.
            empty->setBtnLevel(label.isString() ? std::optional<std::string>(label.str()) : std::nullopt);
        }
    }
    auto root = gInStoreRootController.lock();
    if (!screen || !root) return;
    auto nav = std::make_shared<ui::NavigationController>();
    // The screen becomes the bottom of the new stack, where later steps of the flow are pushed; no
    // animation is needed, as the controller is not yet visible.
    nav->setViewControllers({screen}, false);
    root->showHideTopAndTabMenus(false);
    root->presentViewController(nav, true);
}

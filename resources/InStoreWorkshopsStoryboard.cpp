// Storyboard "InStoreWorkshops": the roots of the workshop flow (the booked workshops and the
// empty screen), the summary of a booked workshop, and a booking's screens: the workshop selection
// and details, the schedule, the attendee form and the review.
#include "resources/BookingFlowScenes.h"
#include "resources/BookingScenes.h"

#include "booking/AppointmentCells.h"
#include "booking/BookingSelectionController.h"
#include "booking/InStoreWorkshopsViewController.h"
#include "booking/NoBookingController.h"
#include "booking/WorkshopSummaryController.h"

#include "platform/ui/Storyboard.h"

namespace {

// Eight scenes of the workshop flow are registered, each as a function that makes the controller
// and one that builds its view. The two root screens, the booked list and the empty screen, have
// their builders here, put together from shared bookingscenes helpers; the other six name a
// bookingscenes builder directly. This function makes the list's last-choice row: a cell with one
// button, which it also stores in the cell's btn field. It attaches no action, so that field is
// how other code reaches the button.
ui::TableViewCellRef makeViewOtherCell() {
    auto cell = std::make_shared<WorkshopViewOtherCell>(
        ui::Rect{0, 0, bookingscenes::kRowWidth, BookedListController::kActionRowHeight});
    auto button = std::make_shared<ui::Button>(ui::Rect{20, 16, 280, 44});
    button->setTitle("View other workshops");
    cell->contentView()->addSubview(button);
    cell->btn = button;
    return cell;
}

ui::ViewRef buildWorkshopsView(ui::ViewController& controller, ui::NibLoader& loader) {
    // The builder receives a plain ui::ViewController, and this cast is unchecked; it holds
    // because workshopsScene makes an InStoreWorkshopsViewController.
    auto& list = static_cast<InStoreWorkshopsViewController&>(controller);
    ui::ViewRef root = bookingscenes::makeRoot(loader);
    // makeViewOtherCell is passed as a function, not called, so making the row is left to the
    // table's side. The root must exist first, because its bounds give the table its frame.
    root->addSubview(bookingscenes::makeBookedTable(list, loader, root->bounds(), makeViewOtherCell));
    // The template argument is the base class because close is a member of BookingRootController;
    // both root screens pass it and so share one way to close.
    bookingscenes::putCloseButton<BookingRootController>(list, &BookingRootController::close);
    return root;
}

ui::ViewRef buildNoWorkshopsView(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& empty = static_cast<InStoreNoWorkshopController&>(controller);
    // The helper builds the whole screen and returns the parts that still need wiring: the
    // controller keeps the subtitle, the button gets its action here, and the root is returned as
    // the scene's view.
    bookingscenes::EmptyScreenParts parts = bookingscenes::makeEmptyScreen(empty, loader);
    empty.displaySubtitle = parts.subtitle;
    parts.button->addTarget(empty.selfAs<InStoreNoWorkshopController>(), &InStoreNoWorkshopController::attendWorkshop,
                            ui::ControlEvent::TouchUpInside);
    bookingscenes::putCloseButton<BookingRootController>(empty, &BookingRootController::close);
    return parts.root;
}

// The identifier is a string matched at run time, so the compiler does not notice if it is changed
// here and not where the scene is asked for.
ui::StoryboardRegistrar workshopsScene("InStoreWorkshops", "Workshops",
                                       {[](ui::NibLoader& loader) { return loader.make<InStoreWorkshopsViewController>(); },
                                        buildWorkshopsView,
                                        {}});

ui::StoryboardRegistrar noWorkshopsScene("InStoreWorkshops", "NoWorkshops",
                                         {[](ui::NibLoader& loader) { return loader.make<InStoreNoWorkshopController>(); },
                                          buildNoWorkshopsView,
                                          {}});

// The maker and the builder must agree on the controller type, since the builder is handed only a
// base reference.
ui::StoryboardRegistrar summaryScene("InStoreWorkshops", "WorkshopSummaryController",
                                     {[](ui::NibLoader& loader) { return loader.make<WorkshopSummaryController>(); },
                                      bookingscenes::buildSummaryView,
                                      {}});

ui::StoryboardRegistrar selectionScene("InStoreWorkshops", "WorkshopSelectionController",
                                       {[](ui::NibLoader& loader) { return loader.make<WorkshopSelectionController>(); },
                                        bookingscenes::buildWorkshopSelectionView,
                                        {}});

ui::StoryboardRegistrar detailsScene("InStoreWorkshops", "WorkshopDetailsController",
                                     {[](ui::NibLoader& loader) { return loader.make<WorkshopDetailsController>(); },
                                      bookingscenes::buildDetailsView,
                                      {}});

ui::StoryboardRegistrar scheduleScene("InStoreWorkshops", "WorkshopScheduleController",
                                      {[](ui::NibLoader& loader) { return loader.make<WorkshopScheduleController>(); },
                                       bookingscenes::buildScheduleView,
                                       {}});

ui::StoryboardRegistrar registrationScene(
    "InStoreWorkshops", "WorkshopRegistrationController",
    {[](ui::NibLoader& loader) { return loader.make<WorkshopRegistrationController>(); },
     bookingscenes::buildRegistrationView,
     {}});

// The order of these registrars carries no meaning: they are constructed from top to bottom, but
// each refers only to its own scene, so one can be moved or added without touching the rest.
ui::StoryboardRegistrar reviewScene("InStoreWorkshops", "WorkshopReviewController",
                                    {[](ui::NibLoader& loader) { return loader.make<WorkshopReviewController>(); },
                                     bookingscenes::buildReviewView,
                                     {}});

}  // namespace

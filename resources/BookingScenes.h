// Pieces the two booking storyboards ("InStoreWorkshops" and "Appointments") share: the booked
// list's table with its cell prototypes, the empty screen, the summary and the close button.
#pragma once

#include "booking/BookedListController.h"
#include "booking/NoBookingController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>

namespace bookingscenes {

// A root view of the design size that follows its container's size.
ui::ViewRef makeRoot(ui::NibLoader& loader);
// The booked list's table in `frame`, with the prototypes of the controller's kind registered
// (the action row's is the storyboard's own), the controller as its data source and delegate and
// its `tableView` outlet.
ui::TableViewRef makeBookedTable(BookedListController& controller, ui::NibLoader& loader, const ui::Rect& frame,
                                 ui::TableView::CellFactory actionCell);
// The design width of the booking screens and their rows.
inline constexpr double kRowWidth = 320;
// The empty screen's title, subtitle and start button; returns the subtitle label and the button
// for the kind's own outlet and action.
struct EmptyScreenParts {
    ui::ViewRef root;
    std::shared_ptr<ui::Label> subtitle;
    std::shared_ptr<ui::Button> button;
};
EmptyScreenParts makeEmptyScreen(NoBookingController& controller, ui::NibLoader& loader);
// The summary's view (both storyboards show the same one).
ui::ViewRef buildSummaryView(ui::ViewController& controller, ui::NibLoader& loader);
// The close button on the left of a root's bar, calling the root's close action.
ui::BarButtonItemRef makeCloseButton();
template <class T>
void putCloseButton(T& controller, void (T::*close)()) {
    ui::BarButtonItemRef item = makeCloseButton();
    item->setTarget(controller.template selfAs<T>(), close);
    controller.navigationItem()->setLeftBarButtonItem(item);
}

}  // namespace bookingscenes

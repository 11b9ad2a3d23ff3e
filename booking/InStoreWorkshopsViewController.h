// The booked workshops: the root of the workshop flow when the customer has booked workshops.
// Storyboard "InStoreWorkshops", identifier "Workshops". Main thread.
#pragma once

#include "booking/BookedListController.h"

#include "platform/foundation/Value.h"

#include <utility>

class InStoreWorkshopsViewController : public BookedListController {
public:
    InStoreWorkshopsViewController() : BookedListController(BookingKind::workshops()) {}

    // The card's booked items, set before the screen loads.
    fnd::Value workshopList = fnd::Value::array();
    void setWorkshopList(fnd::Value list) { workshopList = std::move(list); }

    void onViewOtherWorkshops() { startNewBooking(); }

protected:
    fnd::Value bookedItems() const override { return workshopList; }
    void configureActionCell(ui::TableViewCell& cell) override;
};

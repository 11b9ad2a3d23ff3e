// The selection screens of a booking: the store's workshops, or its appointment types, as the
// offer list gave them. A root of the booking flow fills them before it pushes one. Main thread.
#pragma once

#include "platform/ui/ViewController.h"

#include "platform/foundation/Value.h"

#include <string>
#include <utility>

class BookingSelectionController : public ui::ViewController {
public:
    // Of WorkshopModel, in reply order.
    fnd::Value mList = fnd::Value::array();
    // The store-address line of the offer list's location, handed on to the slot screens.
    std::string storeLocation;
    std::string displayTitle;

    void setMList(fnd::Value list) { mList = std::move(list); }
    void setStoreLocation(std::string location) { storeLocation = std::move(location); }
    void setDisplayTitle(std::string title) { displayTitle = std::move(title); }
};

class WorkshopSelectionController : public BookingSelectionController {};
class AppointmentSelectionController : public BookingSelectionController {};

// The empty root of a booking flow, opened when the customer has booked nothing of the kind: the
// card's title and subtitle, and one button that starts a new booking. Without a button label
// from the card the button is hidden and nothing can be booked from here. Main thread.
#pragma once

#include "booking/BookingRootController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

class NoBookingController : public BookingRootController {
public:
    using BookingRootController::BookingRootController;

    // Set by the card before the screen loads: its "displaytitle", "displaysubtitle" and the
    // first "linkaway" entry's "value".
    std::string titleText;
    std::string subtitleText;
    std::optional<std::string> btnLevel;
    void setTitleText(std::string text) { titleText = std::move(text); }
    void setSubtitleText(std::string text) { subtitleText = std::move(text); }
    void setBtnLevel(std::optional<std::string> label) { btnLevel = std::move(label); }

    std::weak_ptr<ui::Label> displayTitle;
    std::weak_ptr<ui::Button> btnAttend;

    void viewDidLoad() override;

protected:
    virtual std::shared_ptr<ui::Label> subtitleLabel() const = 0;

    std::string screenTitle() const override { return titleText; }
    std::string noScheduleText() const override { return kind().noScheduleOnEmpty; }
};

// Storyboard "InStoreWorkshops", identifier "NoWorkshops".
class InStoreNoWorkshopController : public NoBookingController {
public:
    InStoreNoWorkshopController() : NoBookingController(BookingKind::workshops()) {}
    std::weak_ptr<ui::Label> displaySubtitle;
    void attendWorkshop(ui::Button&) { startNewBooking(); }

protected:
    std::shared_ptr<ui::Label> subtitleLabel() const override { return displaySubtitle.lock(); }
};

// Storyboard "Appointments", identifier "NoAppointmentsController".
class InStoreNoAppointmentsController : public NoBookingController {
public:
    InStoreNoAppointmentsController() : NoBookingController(BookingKind::appointments()) {}
    std::weak_ptr<ui::Label> subtitle;
    void onMakeAppointment(ui::Button&) { startNewBooking(); }
    void onClose() { close(); }

protected:
    std::shared_ptr<ui::Label> subtitleLabel() const override { return subtitle.lock(); }
};

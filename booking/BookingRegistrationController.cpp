/*
 * Prefills the attendee fields from the visit's customer and carries the edited values into the
 * booking record. Edits decide whether Review is enabled, which asks for filled fields only; the
 * form of the e-mail address is checked when Review is tapped. A valid address completes the
 * shared record and hands it to the review screen. Cancel asks first, and the flow closes when
 * that alert has gone.
 */
#include "booking/BookingRegistrationController.h"

#include "booking/BookingFlow.h"
#include "booking/BookingReviewController.h"
#include "booking/BookingTexts.h"

#include "instore/InStoreVisit.h"
#include "services/Utils.h"

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"

#include "platform/foundation/Regex.h"

namespace {

// An outlet that is gone reads as empty, so it counts as not filled in.
std::string textOf(const std::weak_ptr<ui::TextField>& outlet) {
    auto field = outlet.lock();
    return field ? field->text() : std::string();
}

}  // namespace

void BookingRegistrationController::viewDidLoad() {
    InStoreBackController::viewDidLoad();
    // Holds references to the outlet members beside their customer keys, so one loop prefills and
    // wires all three. A field missing from the scene is skipped.
    const struct {
        std::weak_ptr<ui::TextField>& field;
        const char* key;
    } fields[] = {{firstName, "firstname"}, {lastName, "lastname"}, {email, "emailid"}};
    for (const auto& entry : fields) {
        auto field = entry.field.lock();
        if (!field) continue;
        field->setText(booking::displayText(gInStoreCustomerInfo[entry.key]));
        field->addTarget(selfAs<BookingRegistrationController>(), &BookingRegistrationController::onChangedText,
                         ui::ControlEvent::EditingChanged);
        field->setDelegate(selfAs<ui::TextFieldDelegate>());
    }
}

void BookingRegistrationController::onChangedText(ui::TextField&) {
    auto button = btnReview.lock();
    if (!button) return;
    // The last name may stay empty, and any text will do for the address at this point.
    const bool filled = !textOf(firstName).empty() && !textOf(email).empty();
    button->setEnabled(filled);
    button->setBackgroundColor(filled ? booking::actionRed() : booking::frameGrey());
}

bool BookingRegistrationController::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

bool BookingRegistrationController::checkValidEmail(const std::string& text) {
    // Compiled once, at the first check. If that fails, every address counts as invalid. After the
    // at sign, "mail" fails for want of a dot and "mail.c" for its single last letter, while
    // "mail.co" passes as the label "mail." and the letters "co".
    static const std::shared_ptr<fnd::Regex> pattern = fnd::Regex::compile(kEmailPattern);
    return pattern && pattern->matches(text);
}

void BookingRegistrationController::validateVisual(ui::TextField& textField, bool isValid) {
    const ui::LayerRef& layer = textField.layer();
    if (isValid) {
        // Takes back the border and the icon, and does no harm on a field that showed neither.
        textField.setRightView(nullptr);
        textField.rightViewMode = ui::TextFieldViewMode::Never;
        layer->setBorderColor(ui::Color::clearColor());
        layer->setBorderWidth(0);
        return;
    }
    textField.setClipsToBounds(true);
    layer->setBorderColor(booking::actionRed());
    layer->setBorderWidth(1);
    // The icon is 10 high in a container of 30, so a top of 10 centres it; the container's width
    // of 20 leaves 10 free to its right.
    auto container = std::make_shared<ui::View>(ui::Rect{0, 0, 20, 30});
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{0, 10, 10, 10});
    icon->setImage(ui::Image::named(kErrorImage));
    icon->setContentMode(ui::ContentMode::Center);
    container->addSubview(icon);
    textField.setRightView(container);
    textField.rightViewMode = ui::TextFieldViewMode::Always;
}

void BookingRegistrationController::onReview(ui::Button&) {
    auto emailField = email.lock();
    auto label = warning.lock();
    if (!emailField) return;
    if (!checkValidEmail(emailField->text())) {
        validateVisual(*emailField, false);
        if (label) {
            label->setText(kInvalidEmailText);
            label->setTextColor(booking::actionRed());
        }
        return;
    }

    auto review = std::dynamic_pointer_cast<BookingReviewController>(kind_.instantiate(kind_.reviewIdentifier));
    auto navigation = navigationController();
    // The record is changed only when the push can go ahead. The review gets this same object, not
    // a copy, and must have it before its view loads, since it fills its labels then.
    if (registrationData && review && navigation) {
        const std::string mdn = Utils::sharedUtilsManager().mdn();
        registrationData->setFirstName(textOf(firstName));
        registrationData->setLastName(textOf(lastName));
        registrationData->setEmail(emailField->text());
        registrationData->setMdn(mdn);
        registrationData->setEventMDN(mdn);
        review->setRegistrationData(registrationData);
        review->displayTitle = title();
        navigation->pushViewController(review, true);
    }
    // Reached whenever the address is valid, even after a push, so a user who comes back finds the
    // plain prompt and no error mark.
    if (label) {
        label->setText(kFillText);
        label->setTextColor(ui::Color::blackColor());
    }
    validateVisual(*emailField, true);
}

void BookingRegistrationController::onCancel(ui::Button&) {
    auto confirmation = std::make_shared<ui::AlertView>("Cancel Booking", "Are you sure you want to cancel this booking?",
                                                        selfAs<ui::AlertViewDelegate>(), "Cancel",
                                                        std::vector<std::string>{"OK"});
    confirmation->show();
}

void BookingRegistrationController::alertViewDidDismissWithButtonIndex(ui::AlertView& alertView, long buttonIndex) {
    // Compares with the alert's own cancel index, so it does not depend on how the buttons are
    // numbered.
    if (buttonIndex != alertView.cancelButtonIndex()) booking::closeFlow(*this);
}

/*
 * Collects a new card's details and passes them to the order review. Each text field reports its
 * changes to its own check, which stores a validity flag and marks the field; continueCheckOut
 * reads those flags instead of checking the text again. Month and year come from two pickers
 * sharing one panel, of which only one is visible at a time, and that visibility decides which
 * field Done fills. Keyboard changes adjust the scroll view's bottom constraint, using the field
 * remembered when editing began.
 */
#include "checkout/InStoreCheckOutBillingViewController.h"

#include "checkout/CardFieldChecks.h"
#include "checkout/CheckoutStyle.h"
#include "checkout/InStoreReviewOrderViewController.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/Storyboard.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

#include <algorithm>

namespace {

constexpr double kPanelFade = 0.5;
constexpr double kKeyboardGap = 10;
// The current year counts as one of them: in 2030 the list runs from 2030 to 2035.
constexpr int kYearsListed = 6;

}  // namespace

void InStoreCheckOutBillingViewController::viewDidLoad() {
    InStoreRotationController::viewDidLoad();
    auto self = selfAs<InStoreCheckOutBillingViewController>();
    std::weak_ptr<InStoreCheckOutBillingViewController> weak = self;

    customNavigationBackButton();
    setNavigationCotllerColor();
    observations_.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
        ui::kKeyboardWillChangeFrameNotification, [weak](const fnd::Notification& n) {
            if (auto screen = weak.lock()) screen->keyboardChangeState(n);
        }));
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(self, &InStoreCheckOutBillingViewController::handleSingleTap);
    view()->addGestureRecognizer(tap);
    // Needs the outlets to be connected, since a field that is missing now is skipped and would
    // never be checked.
    addTextFieldChangedNotificationToAllTextFields();

    quantityPickerData = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    monthsInNumber.clear();
    // Runs parallel to the month names above: the same index gives "Mar" and "03".
    // continueCheckOut translates through that index, so the two lists must keep the same order
    // and length.
    for (int month = 1; month <= 12; ++month) monthsInNumber.push_back(fnd::format("%02d", month));
    yearPickerData.clear();
    const long year = fnd::Calendar().components(fnd::secondsSince1970()).year;
    for (long y = year; y < year + kYearsListed; ++y) yearPickerData.push_back(fnd::format("%ld", y));
}

void InStoreCheckOutBillingViewController::customNavigationBackButton() {
    CheckoutStyle::customNavigationBackButton(*this, CheckoutStyle::kBackImage, &InStoreCheckOutBillingViewController::pop);
}

void InStoreCheckOutBillingViewController::setNavigationCotllerColor() {
    CheckoutStyle::setNavigationCotllerColor(*this, "Checkout");
}

// Registers one observer per field, filtered by the field object, so typing in one field runs only
// that field's check. Month and year are left out because they are filled from the pickers and
// tested for being empty in continueCheckOut.
void InStoreCheckOutBillingViewController::addTextFieldChangedNotificationToAllTextFields() {
    using Check = void (InStoreCheckOutBillingViewController::*)(const fnd::Notification&);
    const std::pair<std::weak_ptr<ui::TextField>, Check> checks[] = {
        {creditCardTextField, &InStoreCheckOutBillingViewController::validateCreditCard},
        {creditCardVerificationTextField, &InStoreCheckOutBillingViewController::validateCardVerfication},
        {nameOnCardTextField, &InStoreCheckOutBillingViewController::validateNameOnCard},
        {billingAddressTextField, &InStoreCheckOutBillingViewController::validateZipCode},
    };
    std::weak_ptr<InStoreCheckOutBillingViewController> weak = selfAs<InStoreCheckOutBillingViewController>();
    for (const auto& [weakField, check] : checks) {
        auto field = weakField.lock();
        if (!field) continue;
        observations_.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
            ui::kTextFieldTextDidChangeNotification, fnd::Value(std::static_pointer_cast<fnd::Object>(field)),
            [weak, check = check](const fnd::Notification& n) {
                if (auto screen = weak.lock()) ((*screen).*check)(n);
            }));
    }
}

void InStoreCheckOutBillingViewController::pop() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Gives strong references to the fields that still exist, so callers can loop without null checks.
// Month and year are included, as they too may hold the keyboard.
std::vector<ui::TextFieldRef> InStoreCheckOutBillingViewController::allFields() const {
    std::vector<ui::TextFieldRef> fields;
    for (const auto& weakField : {creditCardTextField, creditCardVerificationTextField, nameOnCardTextField,
                                  billingAddressTextField, monthTextField, yearTextField})
        if (auto field = weakField.lock()) fields.push_back(field);
    return fields;
}

// The keyboard is sent away before the panel appears, so the two do not compete for the bottom of
// the screen.
void InStoreCheckOutBillingViewController::selectMonthClick(ui::Button& /*sender*/) {
    for (auto& field : allFields()) field->resignFirstResponder();
    initPickerViewForMonth();
}

void InStoreCheckOutBillingViewController::selectYearClick(ui::Button& /*sender*/) {
    for (auto& field : allFields()) field->resignFirstResponder();
    initPickerViewForYear();
}

// Hiding the year picker is more than looks: pickerDoneClicked reads the hidden states to learn
// which field is being chosen.
void InStoreCheckOutBillingViewController::initPickerViewForMonth() {
    if (auto years = yearPickerView.lock()) years->setHidden(true);
    auto months = quantityPicketView.lock();
    if (months) months->setHidden(false);
    animateCustomPickerView(true);
    if (months) months->reloadAllComponents();
}

void InStoreCheckOutBillingViewController::initPickerViewForYear() {
    if (auto months = quantityPicketView.lock()) months->setHidden(true);
    if (auto years = yearPickerView.lock()) {
        years->setHidden(false);
        // Both pickers sit in the same panel, so the years are raised above their siblings to be
        // visible and receive touches.
        if (auto parent = years->superview()) parent->bringSubviewToFront(years);
    }
    animateCustomPickerView(true);
}

// Fades the shared panel in or out; which picker it shows must be settled beforehand by
// initPickerViewForMonth or initPickerViewForYear.
void InStoreCheckOutBillingViewController::animateCustomPickerView(bool show) {
    auto panel = pickerBackroundView.lock();
    if (!panel) return;
    std::weak_ptr<ui::View> weakPanel = panel;
    if (show) {
        // Unhidden before the fade, since a hidden view shows no animation.
        panel->setHidden(false);
        view()->bringSubviewToFront(panel);
        ui::View::animateWithDuration(kPanelFade, 0, ui::AnimationOptions{}, [weakPanel] {
            if (auto p = weakPanel.lock()) p->setAlpha(1);
        }, nullptr);
        return;
    }
    // On the way out the order is reversed: the panel becomes hidden only once the fade has ended,
    // so that it no longer takes touches.
    ui::View::animateWithDuration(kPanelFade, 0, ui::AnimationOptions{}, [weakPanel] {
        if (auto p = weakPanel.lock()) p->setAlpha(0);
    }, [weakPanel](bool) {
        if (auto p = weakPanel.lock()) p->setHidden(true);
    });
}

// Turning a wheel writes its value into the field at once, but a wheel left untouched reports
// nothing. Done therefore fills an empty field with the first entry, the one the wheel shows:
// opening the years and tapping Done enters the current year. A field that already has text keeps
// it.
void InStoreCheckOutBillingViewController::pickerDoneClicked(ui::Button& /*sender*/) {
    fnd::log("Picker Done Clicked");
    // Hidden without a fade, so the panel's alpha stays as it was; the next opening sets it to 1
    // again in any case.
    if (auto panel = pickerBackroundView.lock()) panel->setHidden(true);
    auto years = yearPickerView.lock();
    auto months = quantityPicketView.lock();
    auto yearField = yearTextField.lock();
    auto monthField = monthTextField.lock();
    if (years && !years->isHidden() && yearField && yearField->text().empty()) {
        if (!yearPickerData.empty()) yearField->setText(yearPickerData.front());
    } else if (months && !months->isHidden() && monthField && monthField->text().empty()) {
        monthField->setText(quantityPickerData.front());
    }
}

// Only closes the panel. A value already written by turning the wheel stays in its field.
void InStoreCheckOutBillingViewController::pickerBackroundTapButton(ui::Button& /*sender*/) {
    animateCustomPickerView(false);
}

long InStoreCheckOutBillingViewController::numberOfComponentsInPickerView(ui::PickerView&) { return 1; }

long InStoreCheckOutBillingViewController::pickerViewNumberOfRowsInComponent(ui::PickerView& pickerView, long) {
    // Pickers are told apart by address, and whichever is not the year picker is served the
    // months. The title and selection methods below use the same test and must agree with this
    // one.
    const bool isYears = &pickerView == yearPickerView.lock().get();
    return static_cast<long>(isYears ? yearPickerData.size() : quantityPickerData.size());
}

std::string InStoreCheckOutBillingViewController::pickerViewTitleForRowForComponent(ui::PickerView& pickerView,
                                                                                    long row, long) {
    const auto& rows = &pickerView == yearPickerView.lock().get() ? yearPickerData : quantityPickerData;
    // A row outside the list gives an empty text instead of reading past its end.
    return row >= 0 && row < static_cast<long>(rows.size()) ? rows[static_cast<std::size_t>(row)] : std::string();
}

void InStoreCheckOutBillingViewController::pickerViewDidSelectRowInComponent(ui::PickerView& pickerView, long row,
                                                                            long component) {
    const bool isYears = &pickerView == yearPickerView.lock().get();
    // Takes the text from the title method, so the field holds exactly what the wheel shows. For
    // months that is the short name, which continueCheckOut later looks up.
    if (auto field = (isYears ? yearTextField : monthTextField).lock())
        field->setText(pickerViewTitleForRowForComponent(pickerView, row, component));
}

// Like the three checks after it, reads the field anew, since the notification only says that
// something changed, then stores the flag continueCheckOut depends on and shows the result on the
// field.
void InStoreCheckOutBillingViewController::validateCreditCard(const fnd::Notification& /*notification*/) {
    auto field = creditCardTextField.lock();
    if (!field) return;
    isCreditCardValid = CardFieldChecks::isValidCardNumber(field->text());
    validateVisual(*field, isCreditCardValid);
}

void InStoreCheckOutBillingViewController::validateCardVerfication(const fnd::Notification& /*notification*/) {
    auto field = creditCardVerificationTextField.lock();
    if (!field) return;
    isCreditCardVerificationValid = CardFieldChecks::isValidSecurityCode(field->text());
    validateVisual(*field, isCreditCardVerificationValid);
}

void InStoreCheckOutBillingViewController::validateNameOnCard(const fnd::Notification& /*notification*/) {
    auto field = nameOnCardTextField.lock();
    if (!field) return;
    // Any text will do for the name; only an empty field fails.
    isNameOnCardValid = !field->text().empty();
    validateVisual(*field, isNameOnCardValid);
}

void InStoreCheckOutBillingViewController::validateZipCode(const fnd::Notification& /*notification*/) {
    auto field = billingAddressTextField.lock();
    if (!field) return;
    isZipCodeValid = CardFieldChecks::isValidZipCode(field->text());
    validateVisual(*field, isZipCodeValid);
}

void InStoreCheckOutBillingViewController::validateVisual(ui::TextField& textField, bool isValid) {
    CardFieldChecks::validateVisual(textField, isValid);
}

// Applies the stored flags without checking again. This also marks fields the user never touched,
// which have had no change notification and so no mark yet.
void InStoreCheckOutBillingViewController::markAllFields() {
    const std::pair<std::weak_ptr<ui::TextField>, bool> marks[] = {
        {billingAddressTextField, isZipCodeValid},
        {creditCardTextField, isCreditCardValid},
        {creditCardVerificationTextField, isCreditCardVerificationValid},
        {nameOnCardTextField, isNameOnCardValid},
    };
    for (const auto& [weakField, valid] : marks)
        if (auto field = weakField.lock()) validateVisual(*field, valid);
}

void InStoreCheckOutBillingViewController::continueCheckOut(ui::Button& /*sender*/) {
    // The text fields come first: while one of them fails, the fields are marked and no alert
    // about month or year appears.
    if (!isCreditCardValid || !isCreditCardVerificationValid || !isNameOnCardValid || !isZipCodeValid) {
        markAllFields();
        return;
    }
    auto text = [](const std::weak_ptr<ui::TextField>& field) {
        auto f = field.lock();
        return f ? f->text() : std::string();
    };
    const std::string month = text(monthTextField), year = text(yearTextField);
    if (month.empty() || year.empty()) {
        // Both missing gives the combined message, a missing month alone its own, and what remains
        // is a missing year.
        const char* message = month.empty() && year.empty() ? kMonthAndYearMissing : month.empty() ? kMonthMissing
                                                                                                   : kYearMissing;
        auto alert = std::make_shared<ui::AlertView>("", message, nullptr, "Cancel");
        alert->show();
        fnd::log("Validation Failed...");
        markAllFields();
        return;
    }

    fnd::log("Validation Successful...");
    auto card = std::make_shared<InStoreCreditCardInformation>();
    card->name = text(nameOnCardTextField);
    card->cardNumber = text(creditCardTextField);
    // Turns the month name into its number: "Mar" is found at index 2, and monthsInNumber[2] is
    // "03". A text that is not in the list is passed on unchanged, and the position test runs
    // first so that an end position is never used as an index.
    const auto position = std::find(quantityPickerData.begin(), quantityPickerData.end(), month);
    const auto index = static_cast<std::size_t>(position - quantityPickerData.begin());
    card->cardExpiryMonth = position != quantityPickerData.end() && index < monthsInNumber.size()
                                ? monthsInNumber[index] : month;
    card->cardExpiryYear = year;
    card->cardVerificationNumber = text(creditCardVerificationTextField);
    card->zipCode = text(billingAddressTextField);

    // Falls back to the cart's storyboard by name when this screen has none of its own.
    auto board = storyboard() ? storyboard() : ui::Storyboard::storyboardWithName("InStoreCart");
    auto review = board ? std::dynamic_pointer_cast<InStoreReviewOrderViewController>(
                              board->instantiateViewControllerWithIdentifier("review"))
                        : nullptr;
    if (!review) return;
    // The totals and the product list are handed on as this screen received them; only the card is
    // new. The view type tells the review that a new card was entered.
    review->inStoreCreditCardInformation = card;
    review->taxes = taxes;
    review->totalPrice = totalPrice;
    review->products = products;
    review->cardInformationViewType = InStoreReviewOrderViewController::kNewCard;
    if (auto nav = navigationController()) nav->pushViewController(review, true);
}

void InStoreCheckOutBillingViewController::handleSingleTap(ui::GestureRecognizer& /*recognizer*/) {
    for (auto& field : allFields()) field->resignFirstResponder();
    // With no field remembered, the next keyboard change uses the plain keyboard height without
    // the extra gap.
    currentTextField.reset();
}

// The delegate is given a plain reference, so the field is matched by address against the owned
// ones to get a pointer that can be held weakly.
void InStoreCheckOutBillingViewController::textFieldDidBeginEditing(ui::TextField& textField) {
    for (auto& field : allFields())
        if (field.get() == &textField) currentTextField = field;
}

bool InStoreCheckOutBillingViewController::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

// A duration of 0 applies the constraint and the layout together without visible movement. Both
// are held weakly, as the screen may close while the keyboard is changing.
void InStoreCheckOutBillingViewController::setBottomConstant(double constant) {
    std::weak_ptr<ui::LayoutConstraint> weakConstraint = scrollViewBottomConstraint;
    std::weak_ptr<ui::View> weakView = view();
    ui::View::animateWithDuration(0, [weakConstraint, weakView, constant] {
        if (auto c = weakConstraint.lock()) c->setConstant(constant);
        if (auto v = weakView.lock()) v->layoutIfNeeded();
    });
}

void InStoreCheckOutBillingViewController::keyboardChangeState(const fnd::Notification& notification) {
    kRect = ui::rectValue(notification.userInfo[ui::kKeyboardFrameEndUserInfoKey]);
    // A keyboard on its way out ends with its top edge at the bottom of the screen: a top of 568
    // on a screen 568 high means it is gone. This compares screen coordinates in whole points, so
    // it has to come before the conversion to the view's coordinates.
    if (static_cast<long>(kRect.y()) == static_cast<long>(ui::screenBounds().height())) {
        // The keyboard is leaving.
        setBottomConstant(0);
        return;
    }
    // The height to leave free and the corner test below both need the keyboard in the same
    // coordinates as the view.
    const ui::Rect keyboard = view()->convertRectFromView(kRect, nullptr);
    double constant = keyboard.height();
    auto field = currentTextField.lock();
    auto scroll = scrollView.lock();
    if (field && scroll) {
        const ui::Rect f = field->frame();
        // The field's frame is relative to the scroll view, so its lower right corner is converted
        // from there, which takes the current scroll position into account.
        const ui::Point corner = view()->convertPointFromView({f.x() + f.width(), f.y() + f.height()}, scroll.get());
        // Only a field that the keyboard would cover gets the extra gap: a keyboard 216 high then
        // gives 226, otherwise 216.
        if (keyboard.contains(corner)) constant += kKeyboardGap;
    }
    setBottomConstant(constant);
}

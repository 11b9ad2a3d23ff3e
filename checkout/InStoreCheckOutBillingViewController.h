// The new-card billing form: the card the customer types, checked on every keystroke, the expiry
// picked from a month list and a year list (this year and the five after), and on a valid Continue
// a new review in its new-card mode with the entry. The form sends nothing and stores nothing.
//
// Storyboard "InStoreCart", identifier "billing"; the review opens it with the order. Its
// observations end when it is destroyed. Main thread only.
#pragma once

#include "checkout/InStoreCreditCardInformation.h"
#include "instore/InStoreRotationController.h"

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class InStoreCheckOutBillingViewController : public InStoreRotationController,
                                             public ui::TextFieldDelegate,
                                             public ui::PickerViewDataSource,
                                             public ui::PickerViewDelegate {
public:
    static constexpr const char* kMonthAndYearMissing = "Select valid month and year!";
    static constexpr const char* kMonthMissing = "Select valid month!";
    static constexpr const char* kYearMissing = "Select valid year!";

    void viewDidLoad() override;

    void customNavigationBackButton();
    void setNavigationCotllerColor();
    void addTextFieldChangedNotificationToAllTextFields();
    void pop();

    void selectMonthClick(ui::Button& sender);
    void selectYearClick(ui::Button& sender);
    void initPickerViewForMonth();
    void initPickerViewForYear();
    void pickerDoneClicked(ui::Button& sender);
    void pickerBackroundTapButton(ui::Button& sender);
    // Shows the list panel with a fade in (YES) or fades it out and hides it (NO).
    void animateCustomPickerView(bool show);

    void validateCreditCard(const fnd::Notification& notification);
    void validateCardVerfication(const fnd::Notification& notification);
    void validateNameOnCard(const fnd::Notification& notification);
    void validateZipCode(const fnd::Notification& notification);
    void validateVisual(ui::TextField& textField, bool isValid);
    void continueCheckOut(ui::Button& sender);

    void handleSingleTap(ui::GestureRecognizer& recognizer);
    void keyboardChangeState(const fnd::Notification& notification);

    void textFieldDidBeginEditing(ui::TextField& textField) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;

    long numberOfComponentsInPickerView(ui::PickerView& pickerView) override;
    long pickerViewNumberOfRowsInComponent(ui::PickerView& pickerView, long component) override;
    std::string pickerViewTitleForRowForComponent(ui::PickerView& pickerView, long row, long component) override;
    void pickerViewDidSelectRowInComponent(ui::PickerView& pickerView, long row, long component) override;

    // Set by the opener; passed on unchanged.
    fnd::Value taxes;
    fnd::Value totalPrice;
    fnd::Value products;

    bool isCreditCardValid = false;
    bool isCreditCardVerificationValid = false;
    bool isNameOnCardValid = false;
    bool isZipCodeValid = false;
    std::vector<std::string> quantityPickerData;   // month names
    std::vector<std::string> monthsInNumber;       // "01" ... "12"
    std::vector<std::string> yearPickerData;
    std::weak_ptr<ui::TextField> currentTextField;
    ui::Rect kRect;

    std::weak_ptr<ui::TextField> creditCardTextField, creditCardVerificationTextField, nameOnCardTextField,
        billingAddressTextField, monthTextField, yearTextField;
    std::weak_ptr<ui::Button> continueBtn;
    std::weak_ptr<ui::ScrollView> scrollView;
    std::weak_ptr<ui::LayoutConstraint> scrollViewTopConstraint, scrollViewBottomConstraint;
    std::weak_ptr<ui::View> pickerBackroundView;
    std::weak_ptr<ui::PickerView> quantityPicketView, yearPickerView;
    std::weak_ptr<ui::Button> pickerDoneButton, pickerBackroundTapButtonOutlet;   // the action takes the plain name

private:
    std::vector<ui::TextFieldRef> allFields() const;
    // The four checked fields marked by their flags: ZIP code, card number, security code, name.
    void markAllFields();
    void setBottomConstant(double constant);

    std::vector<fnd::ObserverTokenRef> observations_;
};

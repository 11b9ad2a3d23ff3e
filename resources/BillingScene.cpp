// Storyboard "InStoreCart", scene "billing": the new-card form. A scroll view holds the card
// number, security code, name and ZIP fields, the month and year fields (each under a clear button
// that opens its list, so they are filled from the lists only) and Continue. The list panel covers
// the screen while a list is open: a background button, the month and year lists and Done.
#include "checkout/InStoreCheckOutBillingViewController.h"
#include "resources/CardFormScenes.h"
#include "resources/CheckoutScenes.h"

#include "platform/ui/Color.h"
#include "platform/ui/Storyboard.h"

namespace {

using namespace checkoutscenes;
using namespace cardformscenes;
using Billing = InStoreCheckOutBillingViewController;

// Two half fields of 145 in a width of 300 leave a gap of 10 between month and year.
constexpr double kFieldWidth = 300, kHalfWidth = 145, kRowStep = 50, kPickerHeight = 216;

// Lays out the form, puts the list panel over it, and connects both to the controller last, when
// every view exists.
ui::ViewRef buildBilling(ui::ViewController& controller, ui::NibLoader& loader) {
    auto billing = controller.selfAs<Billing>();
    auto root = makeRoot(loader);
    // Continue is the sixth row and starts at kMargin + 250, so this height leaves one row step
    // and one margin free below it.
    FormScroll form = makeFormScroll(loader, root, 6 * kRowStep + kButtonHeight + 2 * kMargin);

    double y = kMargin;
    // Returns the current row's y and moves on to the next: the first call gives kMargin, the
    // second kMargin + 50. The order of the calls is therefore the order of the rows on screen.
    auto next = [&y] { const double at = y; y += kRowStep; return at; };
    auto number = makeField(loader, {kMargin, next(), kFieldWidth, kFieldHeight}, "Card number", ui::KeyboardType::NumberPad);
    auto code = makeField(loader, {kMargin, next(), kFieldWidth, kFieldHeight}, "Security code",
                          ui::KeyboardType::NumberPad, true);
    auto name = makeField(loader, {kMargin, next(), kFieldWidth, kFieldHeight}, "Name on card");
    auto zip = makeField(loader, {kMargin, next(), kFieldWidth, kFieldHeight}, "Billing ZIP code",
                         ui::KeyboardType::NumbersAndPunctuation);
    // Taken once because month and year share a row; a second call would put the year 50 points
    // lower.
    const double expiryY = next();
    auto month = makeField(loader, {kMargin, expiryY, kHalfWidth, kFieldHeight}, "Month");
    // Starts at kMargin + 155, so its right edge lines up with that of the full-width fields.
    auto year = makeField(loader, {kMargin + kFieldWidth - kHalfWidth, expiryY, kHalfWidth, kFieldHeight}, "Year");
    auto monthButton = loader.make<ui::Button>(month->frame());
    monthButton->accessibilityIdentifier = "selectMonth";
    auto yearButton = loader.make<ui::Button>(year->frame());
    yearButton->accessibilityIdentifier = "selectYear";
    auto continueButton = makeButton(loader, {kMargin, next(), kFieldWidth, kButtonHeight}, "Continue");
    // The order is the stacking order: the month and year buttons must come after their fields to
    // lie above them and take the touches.
    for (const ui::ViewRef& v : std::initializer_list<ui::ViewRef>{number, code, name, zip, month, year, monthButton,
                                                                   yearButton, continueButton})
        form.scroll->addSubview(v);

    // The list panel.
    auto panel = loader.make<ui::View>(root->bounds());
    panel->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Hidden and fully transparent as well, so code that opens the panel has to undo both.
    panel->setHidden(true);
    panel->setAlpha(0);
    auto background = loader.make<ui::Button>(root->bounds());
    background->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    background->setBackgroundColor(ui::Color::colorWithWhite(0, 0.3));
    // Added before the lists and Done, so it takes the touches that fall outside them.
    panel->addSubview(background);
    const double pickerY = root->bounds().height() - kPickerHeight;
    auto months = loader.make<ui::PickerView>(ui::Rect{0, pickerY, root->bounds().width(), kPickerHeight});
    // Both lists fill the same place with an opaque background, and the years lie on top, so the
    // months can be seen only while the years are hidden.
    auto years = loader.make<ui::PickerView>(months->frame());
    for (const auto& picker : {months, years}) {
        picker->setBackgroundColor(ui::Color::whiteColor());
        // The flexible top margin keeps the lists at the bottom edge, at their own height, when
        // the screen's height changes.
        picker->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
        panel->addSubview(picker);
    }
    auto done = makeButton(loader, {root->bounds().width() - 80, pickerY - kButtonHeight, 80, kButtonHeight}, "Done");
    done->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleTopMargin);
    panel->addSubview(done);
    // Added to the root after the form, not to the scroll view, so the panel covers the form and
    // does not scroll with it.
    root->addSubview(panel);

    // With a controller of another class the view is still built and returned, but nothing is
    // connected.
    if (billing) {
        // One delegate serves all six fields, and below one object serves both lists, so its
        // callbacks must tell them apart by the sender.
        for (const auto& field : {number, code, name, zip, month, year}) field->setDelegate(billing);
        for (const auto& picker : {months, years}) {
            picker->setDataSource(billing);
            picker->setDelegate(billing);
        }
        monthButton->addTarget(billing, &Billing::selectMonthClick, ui::ControlEvent::TouchUpInside);
        yearButton->addTarget(billing, &Billing::selectYearClick, ui::ControlEvent::TouchUpInside);
        continueButton->addTarget(billing, &Billing::continueCheckOut, ui::ControlEvent::TouchUpInside);
        done->addTarget(billing, &Billing::pickerDoneClicked, ui::ControlEvent::TouchUpInside);
        background->addTarget(billing, &Billing::pickerBackroundTapButton, ui::ControlEvent::TouchUpInside);
        billing->creditCardTextField = number;
        billing->creditCardVerificationTextField = code;
        billing->nameOnCardTextField = name;
        billing->billingAddressTextField = zip;
        billing->monthTextField = month;
        billing->yearTextField = year;
        billing->continueBtn = continueButton;
        billing->scrollView = form.scroll;
        billing->scrollViewTopConstraint = form.top;
        billing->scrollViewBottomConstraint = form.bottom;
        billing->pickerBackroundView = panel;
        // The month list is stored in quantityPicketView; there is no outlet named after the
        // months.
        billing->quantityPicketView = months;
        billing->yearPickerView = years;
        billing->pickerDoneButton = done;
        billing->pickerBackroundTapButtonOutlet = background;
    }
    return root;
}

// The factory makes the class that buildBilling asks for, so in this scene the outlets and actions
// are connected.
const ui::StoryboardRegistrar billingScene("InStoreCart", "billing",
                                           {[](ui::NibLoader& loader) { return loader.make<Billing>(); }, buildBilling, {}});

}  // namespace

/*
 * Takes a name, sends it with a help request and waits for whichever comes first: a success
 * notification, a failure notification or the timer's deadline. viewDidLoad connects the field,
 * the tap and the two answer notifications; confirmRequest starts the timer, sends and turns the
 * spinner. m_bSpinning marks a request still waiting, and checkingResponse relies on it to tell a
 * late tick from a real lack of answer. Success, cancel and the alert's button all end in close(),
 * which stops the timer and the observations before it dismisses the screen.
 */
#include "instore/InStoreRequestSpecialistViewController.h"

#include "app/BuildSettings.h"
#include "instore/InStoreStyle.h"
#include "instore/InStoreVisit.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/ui/Color.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"

#include "platform/foundation/Text.h"

#include <cmath>

namespace {

constexpr double kFormAnimation = 0.2;
// How far above the keyboard the name field's lower edge ends.
constexpr int kKeyboardGap = 10;

}  // namespace

InStoreRequestSpecialistViewController::~InStoreRequestSpecialistViewController() {
    // The timer repeats, so it is also stopped here, for a screen that is destroyed without
    // close() having run.
    if (timeout) timeout->invalidate();
}

void InStoreRequestSpecialistViewController::viewDidLoad() {
    InStoreRotationController::viewDidLoad();
    auto self = selfAs<InStoreRequestSpecialistViewController>();
    // The observer blocks hold this weak pointer and lock it on each call, so they do not keep the
    // screen alive, and a notification that arrives after its destruction does nothing.
    std::weak_ptr<InStoreRequestSpecialistViewController> weak = self;
    auto& center = fnd::NotificationCenter::defaultCenter();

    auto field = nameTextField.lock();
    if (field) field->setDelegate(self);
    observations_.push_back(center.addObserver(ui::kKeyboardWillChangeFrameNotification, [weak](const fnd::Notification& n) {
        if (auto screen = weak.lock()) screen->keyboardChangeState(n);
    }));
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(self, &InStoreRequestSpecialistViewController::handleSingleTap);
    view()->addGestureRecognizer(tap);

    observations_.push_back(center.addObserver("NOTIFICATION_GET_HELP_SUCCESS", [weak](const fnd::Notification& n) {
        if (auto screen = weak.lock()) screen->getHelpSuccess(n);
    }));
    observations_.push_back(center.addObserver("NOTIFICATION_GET_HELP_FAIL", [weak](const fnd::Notification&) {
        if (auto screen = weak.lock()) screen->getHelpFailed();
    }));

    if (auto nav = navigationController()) {
        nav->navigationBar()->setBarTintColor(InStoreStyle::red());
        nav->navigationBar()->setTitleTextAttributes(InStoreStyle::whiteTitleAttributes());
    }

    // Trimming after the join removes the separating space when one part is empty: "" and "Lee"
    // give "Lee". Two empty parts give an empty name, which leaves the confirm button disabled
    // below.
    const std::string name = fnd::text::trimWhitespaceAndNewlines(gInStoreCustomerInfo["firstname"].stringValue() + " " +
                                                                  gInStoreCustomerInfo["lastname"].stringValue());
    if (field) field->setText(name);
    setConfirmEnabled(!name.empty(), InStoreStyle::darkGrey());
}

void InStoreRequestSpecialistViewController::viewWillAppear(bool animated) {
    InStoreRotationController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        // The navigation bar is shared by the controllers on its stack, so its look is set again
        // at each appearance, not just at loading.
        nav->navigationBar()->setBarTintColor(InStoreStyle::red());
        nav->navigationBar()->setTranslucent(false);
        nav->navigationBar()->setTitleTextAttributes(InStoreStyle::whiteTitleAttributes());
    }
}

void InStoreRequestSpecialistViewController::setConfirmEnabled(bool enabled, const ui::ColorRef& disabledColour) {
    auto button = btnConfirm.lock();
    if (!button) return;
    // The order matters if the button is an InStoreRoundedButtonView: its setEnabled paints a
    // background of its own, which the next line then replaces with the colour chosen here.
    button->setEnabled(enabled);
    button->setBackgroundColor(enabled ? InStoreStyle::red() : disabledColour);
}

void InStoreRequestSpecialistViewController::confirmRequest(ui::Button& /*sender*/) {
    // The answer is awaited from the send, whenever the customer sends. The check is set before
    // the request, so at the deadline it comes before the request's own time-out.
    if (timeout) timeout->invalidate();
    std::weak_ptr<InStoreRequestSpecialistViewController> weak = selfAs<InStoreRequestSpecialistViewController>();
    // Repeats until close() or another confirm stops it. Ticks that come after an answer find
    // m_bSpinning false and do nothing.
    timeout = fnd::Timer::scheduled(kTimeoutInterval, true, [weak](fnd::Timer&) {
        if (auto screen = weak.lock()) screen->checkingResponse();
    });
    auto field = nameTextField.lock();
    WebServiceManager::sharedWebServiceManager().getHelp(field ? field->text() : "", "");

    // The form stays covered until the screen goes.
    auto cover = std::make_shared<ui::View>(ui::Rect{{0, 0}, view()->bounds().size});
    cover->setBackgroundColor(ui::Color::colorWithRed(0.2, 0.2, 0.2, 0.5));
    view()->addSubview(cover);
    // The cover was added above the existing subviews, so the spinner has to be raised over it
    // again.
    if (auto spinner = activityIndicator.lock()) view()->bringSubviewToFront(spinner);
    // This sets m_bSpinning, without which checkingResponse would ignore the deadline.
    startIndicator();
}

void InStoreRequestSpecialistViewController::cancelRequest(ui::BarButtonItem& /*sender*/) { close(); }

void InStoreRequestSpecialistViewController::close() {
    // Timer and observations go before the dismissal, so that a late tick or answer does not act
    // on a screen that is leaving. The null check lets this run when nothing was ever sent.
    if (timeout) timeout->invalidate();
    timeout = nullptr;
    observations_.clear();
    dismissViewControllerAnimated(true);
}

void InStoreRequestSpecialistViewController::getHelpSuccess(const fnd::Notification& /*notification*/) {
    stopIndicator();
    close();
}

void InStoreRequestSpecialistViewController::getHelpFailed() {
    // Clearing m_bSpinning here also keeps the timer's next tick from reporting a missing answer
    // after a failure was already reported.
    stopIndicator();
    showAlert(kFailedMessage);
}

void InStoreRequestSpecialistViewController::checkingResponse() {
    if (!m_bSpinning) return;
    // The flag is cleared before the alert shows, so the repeating timer raises the no-answer
    // alert once per request.
    stopIndicator();
    showAlert(kNoAnswerMessage);
}

void InStoreRequestSpecialistViewController::showAlert(const char* message) {
    // Either alert closes the screen; a late failure after the no-answer alert adds no second one.
    if (alert_ && alert_->isVisible()) return;
    // The alert is kept in alert_ so that the next call can tell whether it is still showing.
    alert_ = std::make_shared<ui::AlertView>(kAlertTitle, message, selfAs<InStoreRequestSpecialistViewController>(), "OK");
    alert_->show();
}

void InStoreRequestSpecialistViewController::alertViewClickedButtonAtIndex(ui::AlertView& /*alertView*/, long buttonIndex) {
    if (buttonIndex == 0) close();
}

void InStoreRequestSpecialistViewController::startIndicator() {
    if (auto spinner = activityIndicator.lock()) {
        Utils::rotateLayerInfinite(spinner->layer());
        spinner->setHidden(false);
    }
    // Set even if the spinner view is gone, because the flag stands for a waiting request and not
    // for the animation.
    m_bSpinning = true;
}

void InStoreRequestSpecialistViewController::stopIndicator() {
    if (auto spinner = activityIndicator.lock()) {
        spinner->layer()->removeAllAnimations();
        spinner->setHidden(true);
    }
    m_bSpinning = false;
}

void InStoreRequestSpecialistViewController::valideNameField(const std::string& text) {
    // Spaces alone count as blank: "  " trims to "" and disables the button. Only the check trims;
    // confirmRequest sends the field's text as typed.
    setConfirmEnabled(!fnd::text::trimWhitespaceAndNewlines(text).empty(), InStoreStyle::lightGrey());
}

bool InStoreRequestSpecialistViewController::textFieldShouldReturn(ui::TextField& textField) {
    // The name is checked on Return and on a tap, not at each keystroke, so the button keeps its
    // state while the customer types.
    valideNameField(textField.text());
    view()->endEditing(true);
    return true;
}

void InStoreRequestSpecialistViewController::handleSingleTap(ui::GestureRecognizer& /*recognizer*/) {
    auto field = nameTextField.lock();
    valideNameField(field ? field->text() : "");
    view()->endEditing(true);
}

void InStoreRequestSpecialistViewController::textFieldDidBeginEditing(ui::TextField& /*textField*/) {}

// Returns the form to its resting position, however far the keyboard had pushed it.
void InStoreRequestSpecialistViewController::textFieldDidEndEditing(ui::TextField& /*textField*/) { moveForm(0); }

void InStoreRequestSpecialistViewController::moveForm(double constant) {
    std::weak_ptr<ui::LayoutConstraint> weakConstraint = scrollViewTopConstraint;
    std::weak_ptr<ui::View> weakView = view();
    ui::View::animateWithDuration(kFormAnimation, [weakConstraint, weakView, constant] {
        // The constant and the layout pass belong in the same animation block: the layout pass is
        // what turns the new constant into a visible, animated move.
        if (auto c = weakConstraint.lock()) c->setConstant(constant);
        if (auto v = weakView.lock()) v->layoutIfNeeded();
    });
}

void InStoreRequestSpecialistViewController::keyboardChangeState(const fnd::Notification& notification) {
    auto field = nameTextField.lock();
    auto scroll = scrollView.lock();
    auto constraint = scrollViewTopConstraint.lock();
    if (!field || !scroll || !constraint) return;
    const ui::Rect keyboard =
        view()->convertRectFromView(ui::rectValue(notification.userInfo[ui::kKeyboardFrameEndUserInfoKey]), nullptr);
    const ui::Rect f = field->frame();
    // The field's lower right corner. It is converted from the scroll view to the root view, where
    // the keyboard's rectangle was also brought, so the two can be compared. This presumes the
    // field's frame is relative to the scroll view.
    const ui::Point corner = view()->convertPointFromView(
        {f.x() + field->bounds().width(), f.y() + field->bounds().height()}, scroll.get());
    // A corner outside the keyboard needs no move, which covers a field that an earlier call has
    // already lifted clear.
    if (!keyboard.contains(corner)) return;
    const int distance = static_cast<int>(std::fabs(corner.y - keyboard.y())) + kKeyboardGap;
    const double offset = scroll->contentOffset().y;
    // With the corner at 420, the keyboard's top at 400, no scrolling and a constant of 0, the
    // distance is 20 + 10 = 30 and the new constant is -30, which puts the field's edge at 390.
    moveForm(static_cast<int>(constraint->constant() - static_cast<int>(distance + offset)));
}

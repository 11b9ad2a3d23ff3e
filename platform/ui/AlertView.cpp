/*
 * Shows alerts in one shared window and reports their life to a weakly held delegate. The alert
 * keeps its texts, button titles and fields as data, and relayout turns them into labels, buttons
 * and frames. show() adds the alert to a shared list and to the window;
 * dismissWithClickedButtonIndex takes it out of both and hides the window once the list is empty.
 * A button press goes through pressButtonAtIndex, which adds the clicked call before the same
 * dismissal. The alert must be owned by a shared_ptr, or show() does nothing.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double kWidth = 270;

// The alerts on screen in the order they were shown. These are strong references, so the list
// alone keeps a shown alert alive.
std::vector<AlertViewRef>& shown() {
    static std::vector<AlertViewRef> alerts;
    return alerts;
}

// The window alerts are shown in, above the application's.
const WindowRef& alertWindow() {
    // Created at the first use and then shared by the alerts. Its frame dates from that moment, so
    // show() sets it again.
    static WindowRef window = [] {
        auto w = std::make_shared<Window>(screenBounds());
        w->windowLevel = Window::kLevelAlert;
        w->setBackgroundColor(Color::colorWithWhite(0, 0.4));
        return w;
    }();
    return window;
}

}  // namespace

// The height of 100 is a placeholder until relayout computes the real one.
AlertView::AlertView() : View(Rect{0, 0, kWidth, 100}) {}

// Just stores the data. No shared_ptr owns the object yet, so the views have to wait for a later
// relayout, at the latest the one in show().
AlertView::AlertView(std::string title, std::string message, const std::shared_ptr<AlertViewDelegate>& d,
                     const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles)
    : AlertView() {
    title_ = std::move(title);
    message_ = std::move(message);
    delegate = d;
    // Without a cancel title the index stays -1 and the other buttons start at 0. With "No" as
    // cancel and "A", "B" as others, the indices are 0, 1 and 2.
    if (!cancelButtonTitle.empty()) {
        buttonTitles_.push_back(cancelButtonTitle);
        cancelIndex_ = 0;
    }
    for (auto& t : otherButtonTitles) buttonTitles_.push_back(t);
}

long AlertView::addButtonWithTitle(const std::string& title) {
    buttonTitles_.push_back(title);
    relayout();
    // The index of the new button, the same number the delegate receives when it is pressed.
    return static_cast<long>(buttonTitles_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttonTitles_[index];
}

// The lowest index that is not the cancel button: 1 when cancel is 0, 0 when cancel is 1, and -1
// when there is no other button.
long AlertView::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_) return i;
    return -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
    style_ = style;
    // The fields are made anew even when the style stays the same, so text typed so far is lost
    // and field pointers held by callers no longer belong to the alert.
    for (auto& f : fields_) f->removeFromSuperview();
    fields_.clear();
    int count = style == AlertViewStyle::Default ? 0 : style == AlertViewStyle::LoginAndPasswordInput ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        auto f = std::make_shared<TextField>(Rect{0, 0, kWidth - 30, 24});
        f->borderStyle = TextBorderStyle::Line;
        // The field is masked for the secure style, and for the second of the two login fields.
        f->secureTextEntry = style == AlertViewStyle::SecureTextInput || (count == 2 && i == 1);
        if (count == 2) f->placeholder = i == 0 ? "Login" : "Password";
        fields_.push_back(f);
    }
    relayout();
}

TextFieldRef AlertView::textFieldAtIndex(long index) const {
    if (index < 0 || index >= static_cast<long>(fields_.size())) return nullptr;
    return fields_[index];
}

void AlertView::setAccessoryView(ViewRef view) {
    // The old view leaves before the pointer is replaced; relayout then adds the new one. Null
    // just removes the accessory.
    if (accessory_) accessory_->removeFromSuperview();
    accessory_ = std::move(view);
    relayout();
}

std::shared_ptr<Button> AlertView::buttonAtIndex(long index) const {
    // Checked against the built buttons and not the titles: before the first relayout this gives
    // null even for an index that has a title.
    if (index < 0 || index >= static_cast<long>(buttons_.size())) return nullptr;
    return buttons_[index];
}

// Title, message, fields, accessory, then the buttons: two side by side, otherwise stacked.
void AlertView::relayout() {
    // The button callbacks need a weak reference to this alert, which exists only once a
    // shared_ptr owns it. The setters may be called earlier; their values are stored and laid out
    // later.
    if (weak_from_this().expired()) return;
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setFont(Font::boldSystemFontOfSize(17));
        titleLabel_->setNumberOfLines(0);
        titleLabel_->setTextAlignment(TextAlignment::Center);
        messageLabel_ = std::make_shared<Label>();
        messageLabel_->setFont(Font::systemFontOfSize(14));
        messageLabel_->setNumberOfLines(0);
        messageLabel_->setTextAlignment(TextAlignment::Center);
        addSubview(titleLabel_);
        addSubview(messageLabel_);
    }
    double y = 20, inner = kWidth - 30;
    // Places one label at y and moves y below it. An empty text hides its label and takes up no
    // height.
    auto placeText = [&](const std::shared_ptr<Label>& label, const std::string& text) {
        label->setText(text);
        label->setHidden(text.empty());
        label->setFrame(Rect{15, y, inner, 0});
        Size s = label->sizeThatFits(Size{inner, 0});
        label->setFrame(Rect{15, y, inner, s.height});
        if (!text.empty()) y += s.height + 8;
    };
    placeText(titleLabel_, title_);
    placeText(messageLabel_, message_);
    for (auto& f : fields_) {
        if (f->superview().get() != this) addSubview(f);
        f->setFrame(Rect{15, y, inner, 24});
        y += 32;
    }
    if (accessory_) {
        if (accessory_->superview().get() != this) addSubview(accessory_);
        Rect a = accessory_->frame();
        // The accessory keeps its own size and is centred: one 100 wide starts at x = 85.
        accessory_->setFrame(Rect{(kWidth - a.width()) / 2, y, a.width(), a.height()});
        y += a.height() + 8;
    }
    // Buttons are rebuilt on each layout, so a pointer from buttonAtIndex goes stale after a
    // change of title, message, style, accessory or buttons.
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    auto weak = weakSelf<AlertView>();
    for (long i = 0; i < numberOfButtons(); ++i) {
        auto b = Button::buttonWithType(ButtonType::System);
        b->setTitle(buttonTitles_[i]);
        b->setTag(i);
        // The alert owns the button, so the callback holds it weakly to avoid a cycle. The index
        // is captured by value.
        b->addAction(ControlEvent::TouchUpInside, [weak, i](Control&) {
            if (auto alert = weak.lock()) alert->pressButtonAtIndex(i);
        });
        buttons_.push_back(b);
        addSubview(b);
    }
    if (buttons_.size() == 2) {
        // Side by side, the cancel button on the left.
        long left = cancelIndex_ == 1 ? 1 : 0;
        buttons_[left]->setFrame(Rect{0, y, kWidth / 2, 44});
        buttons_[1 - left]->setFrame(Rect{kWidth / 2, y, kWidth / 2, 44});
        y += 44;
    } else {
        // Stacked, the cancel button at the bottom.
        for (long i = 0; i < numberOfButtons(); ++i) {
            // With three buttons, cancel 0 and y at 100, button 1 goes to 100, button 2 to 144 and
            // cancel to 188, and y ends at 232.
            if (i == cancelIndex_) continue;
            buttons_[i]->setFrame(Rect{0, y, kWidth, 44});
            y += 44;
        }
        // The cancel index can be -1 or set to any number, so it is tested before use. When it
        // names no button, the loop above has already placed them all.
        if (cancelIndex_ >= 0 && cancelIndex_ < numberOfButtons()) {
            buttons_[cancelIndex_]->setFrame(Rect{0, y, kWidth, 44});
            y += 44;
        }
    }
    Rect s = screenBounds();
    setFrame(Rect{(s.width() - kWidth) / 2, (s.height() - y) / 2, kWidth, y});
}

void AlertView::show() {
    if (visible_) return;
    auto self = selfAs<AlertView>();
    if (!self) return;
    // Also picks up a cancel index, which is stored without a layout of its own.
    relayout();
    // At this call the alert is not yet visible or listed; at the did-present call below it is
    // both. The delegate is locked anew for each call, because it may go away in between.
    if (auto d = delegate.lock()) d->willPresentAlertView(*this);
    visible_ = true;
    shown().push_back(self);
    const WindowRef& window = alertWindow();
    window->setFrame(screenBounds());
    // Added last, so it covers the alerts already in the window.
    window->addSubview(self);
    window->setHidden(false);
    if (!fields_.empty()) fields_.front()->becomeFirstResponder();
    if (auto d = delegate.lock()) d->didPresentAlertView(*this);
}

void AlertView::dismissWithClickedButtonIndex(long index, bool) {
    if (!visible_) return;
    // The list may hold the last reference. This copy keeps the alert alive through the
    // did-dismiss call after it is erased.
    auto self = selfAs<AlertView>();
    if (auto d = delegate.lock()) d->alertViewWillDismissWithButtonIndex(*this, index);
    // Editing ends while the fields are still in the window.
    endEditing(true);
    // Cleared before did-dismiss, so the delegate may show the same alert again from that call.
    visible_ = false;
    auto& list = shown();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    removeFromSuperview();
    // Other alerts may still be up, so the window goes away only with the last one.
    if (list.empty()) alertWindow()->setHidden(true);
    if (auto d = delegate.lock()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

bool AlertView::pressButtonAtIndex(long index) {
    if (!visible_ || index < 0 || index >= numberOfButtons()) return false;
    // Keeps the alert alive if the delegate dismisses it from the clicked call. The dismissal
    // below then finds it no longer visible and returns, so the dismiss calls are not sent twice.
    auto self = selfAs<AlertView>();
    if (auto d = delegate.lock()) d->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
    return true;
}

// Returns a copy, so a caller can dismiss alerts while going through the result.
std::vector<AlertViewRef> AlertView::visibleAlertViews() { return shown(); }

AlertViewRef AlertView::topAlertView() { return shown().empty() ? nullptr : shown().back(); }

std::string AlertView::outlineText() const { return "\"" + title_ + "\" \"" + message_ + "\""; }

}  // namespace ui

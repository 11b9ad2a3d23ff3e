// The old alert view with a delegate. Shown alerts live in the alert window above the application's
// windows, the last shown on top; each shows its title, message, text fields (by its style),
// accessory view and buttons. A press on a button tells the delegate clicked, then will-dismiss,
// takes the alert off screen and tells it did-dismiss. dismissWithClickedButtonIndex takes it off
// without the clicked call. A shown alert is kept alive until it is dismissed.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class AlertView;

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, long) {}
    virtual void alertViewCancel(AlertView&) {}
    virtual void willPresentAlertView(AlertView&) {}
    virtual void didPresentAlertView(AlertView&) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, long) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, long) {}
    virtual bool alertViewShouldEnableFirstOtherButton(AlertView&) { return true; }
};

class AlertView : public View {
public:
    AlertView();
    // The cancel button, when given, is button 0; the other buttons follow in order.
    AlertView(std::string title, std::string message, const std::shared_ptr<AlertViewDelegate>& delegate,
              const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t) { title_ = t; relayout(); }
    const std::string& message() const { return message_; }
    void setMessage(const std::string& m) { message_ = m; relayout(); }
    std::weak_ptr<AlertViewDelegate> delegate;
    void setDelegate(const std::shared_ptr<AlertViewDelegate>& d) { delegate = d; }

    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return static_cast<long>(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index) { cancelIndex_ = index; }
    long firstOtherButtonIndex() const;

    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle style);
    // The style's fields: one for plain or secure input, login then password for the login style.
    TextFieldRef textFieldAtIndex(long index) const;
    ViewRef accessoryView() const { return accessory_; }
    void setAccessoryView(ViewRef view);

    void show();
    bool isVisible() const { return visible_; }
    // Takes the alert off screen: will-dismiss and did-dismiss, without clicked.
    void dismissWithClickedButtonIndex(long index, bool animated);
    // What a press on a button does; false for an index that is not a button.
    bool pressButtonAtIndex(long index);
    std::shared_ptr<Button> buttonAtIndex(long index) const;

    // The alerts on screen, the top one last.
    static std::vector<std::shared_ptr<AlertView>> visibleAlertViews();
    static std::shared_ptr<AlertView> topAlertView();

    std::string outlineText() const override;

private:
    void relayout();

    std::string title_, message_;
    std::vector<std::string> buttonTitles_;
    long cancelIndex_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::vector<TextFieldRef> fields_;
    ViewRef accessory_;
    bool visible_ = false;
    std::shared_ptr<Label> titleLabel_, messageLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
};
using AlertViewRef = std::shared_ptr<AlertView>;

}  // namespace ui

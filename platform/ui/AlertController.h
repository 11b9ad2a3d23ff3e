// The alert controller: presented like any controller (the presenter stays on screen under it).
// A press on an action dismisses the alert at once, without animation, then runs the action's
// handler; a disabled action does nothing.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class AlertAction;
using AlertActionRef = std::shared_ptr<AlertAction>;

enum class AlertActionStyle { Default, Cancel, Destructive };
enum class AlertControllerStyle { ActionSheet, Alert };

class AlertAction : public Object {
public:
    using Handler = std::function<void(AlertAction&)>;
    AlertAction(std::string title, AlertActionStyle style, Handler handler)
        : title(std::move(title)), style(style), handler(std::move(handler)) {}
    static AlertActionRef actionWithTitle(const std::string& title, AlertActionStyle style, Handler handler = nullptr) {
        return std::make_shared<AlertAction>(title, style, std::move(handler));
    }
    const std::string title;
    const AlertActionStyle style;
    bool enabled = true;
    Handler handler;
};

class AlertController : public ViewController {
public:
    AlertController(std::string title, std::string message, AlertControllerStyle style);
    static std::shared_ptr<AlertController> alertControllerWithTitle(const std::string& title, const std::string& message,
                                                                     AlertControllerStyle style);

    const std::string& message() const { return message_; }
    void setMessage(const std::string& m) { message_ = m; }
    AlertControllerStyle preferredStyle() const { return style_; }
    void addAction(const AlertActionRef& action);
    const std::vector<AlertActionRef>& actions() const { return actions_; }
    AlertActionRef preferredAction;
    void addTextFieldWithConfigurationHandler(std::function<void(TextField&)> configure);
    const std::vector<TextFieldRef>& textFields() const { return fields_; }

    // What a press on the action does; false when it is not one of this alert's or is disabled.
    bool pressAction(const AlertActionRef& action);
    AlertActionRef actionWithTitle(const std::string& title) const;

    void loadView() override;

protected:
    bool presentationCoversPresenter() const override { return false; }

private:
    std::string message_;
    AlertControllerStyle style_;
    std::vector<AlertActionRef> actions_;
    std::vector<TextFieldRef> fields_;
};
using AlertControllerRef = std::shared_ptr<AlertController>;

}  // namespace ui

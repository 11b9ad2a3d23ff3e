/*
 * Collects a title, a message, actions and text fields, and turns them into a dimmed full-screen
 * view with a centred box when loadView runs. What is added after that does not appear in the view
 * already built. A tap on a button leads to pressAction, which code can also call directly; it
 * checks the action, dismisses the alert if it is presented, and then runs the handler.
 */
#include "platform/ui/AlertController.h"

#include "platform/ui/Label.h"
#include "platform/ui/ScreenMetrics.h"

#include <algorithm>

namespace ui {

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : message_(std::move(message)), style_(style) {
    setTitle(title);
    modalPresentationStyle = ModalPresentationStyle::OverFullScreen;
}

std::shared_ptr<AlertController> AlertController::alertControllerWithTitle(const std::string& title,
                                                                           const std::string& message,
                                                                           AlertControllerStyle style) {
    return std::make_shared<AlertController>(title, message, style);
}

void AlertController::addAction(const AlertActionRef& action) {
    // A null action is dropped, so the loops over actions_ can dereference without a test.
    if (action) actions_.push_back(action);
}

void AlertController::addTextFieldWithConfigurationHandler(std::function<void(TextField&)> configure) {
    auto field = std::make_shared<TextField>(Rect{0, 0, 240, 24});
    field->borderStyle = TextBorderStyle::Line;
    // The callback runs at once, before the field joins the alert. A frame it sets does not last,
    // since loadView places the field again.
    if (configure) configure(*field);
    fields_.push_back(field);
}

// When titles repeat, the first one added is returned; null when none matches.
AlertActionRef AlertController::actionWithTitle(const std::string& title) const {
    for (auto& a : actions_)
        if (a->title == title) return a;
    return nullptr;
}

bool AlertController::pressAction(const AlertActionRef& action) {
    // The enabled flag is read at the time of the press, and an action belonging to another alert
    // is refused.
    if (!action || !action->enabled || std::find(actions_.begin(), actions_.end(), action) == actions_.end()) return false;
    // Dismissing may drop the last outside reference to the alert, and the argument may refer to
    // an element of its own list. These two copies keep both alive until the handler returns.
    auto keep = selfAs<AlertController>();
    AlertActionRef keepAction = action;
    if (presentingViewController()) dismissViewControllerAnimated(false);
    // Called through a copy, so a handler that replaces or clears the action's handler does not
    // destroy the function being run. An alert that is not presented still runs it.
    auto handler = keepAction->handler;
    if (handler) handler(*keepAction);
    return true;
}

// A dimmed full-screen view with the alert's box: title, message, fields and one button per action.
void AlertController::loadView() {
    Rect screen = screenBounds();
    auto root = std::make_shared<View>(screen);
    root->setBackgroundColor(Color::colorWithWhite(0, 0.4));
    setView(root);
    const double width = 270, inner = 240;
    auto box = std::make_shared<View>(Rect{0, 0, width, 0});
    box->setBackgroundColor(Color::whiteColor());
    root->addSubview(box);
    // y is the running top of the next item, and its final value becomes the box height.
    double y = 20;
    for (auto [text, font] : {std::pair{title(), Font::boldSystemFontOfSize(17)}, std::pair{message_, Font::systemFontOfSize(14)}}) {
        if (text.empty()) continue;
        auto label = std::make_shared<Label>(Rect{15, y, inner, 0});
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        label->setText(text);
        // The label is measured at the fixed inner width with no line limit, so long text makes
        // the box taller and not wider.
        Size s = label->sizeThatFits(Size{inner, 0});
        label->setFrame(Rect{15, y, inner, s.height});
        box->addSubview(label);
        y += s.height + 8;
    }
    for (auto& f : fields_) {
        f->setFrame(Rect{15, y, inner, 24});
        box->addSubview(f);
        y += 32;
    }
    // The alert owns its view, which owns the buttons and their callbacks. A strong reference here
    // would close that cycle and keep the alert from being freed.
    std::weak_ptr<AlertController> weak = selfAs<AlertController>();
    for (auto& action : actions_) {
        auto b = Button::buttonWithType(ButtonType::System);
        b->setTitle(action->title);
        // Copied once; a later change of the action's flag does not reach this button from here,
        // but pressAction tests the flag again.
        b->setEnabled(action->enabled);
        b->setFrame(Rect{0, y, width, 44});
        std::weak_ptr<AlertAction> weakAction = action;
        b->addAction(ControlEvent::TouchUpInside, [weak, weakAction](Control&) {
            auto alert = weak.lock();
            auto a = weakAction.lock();
            if (alert && a) alert->pressAction(a);
        });
        box->addSubview(b);
        y += 44;
    }
    // With no title or message, one field and two actions, y is 20 + 32 + 88 = 140, so on a screen
    // 700 high the box starts at 280.
    box->setFrame(Rect{(screen.width() - width) / 2, (screen.height() - y) / 2, width, y});
}

}  // namespace ui

/*
 * Styles the pickup screen's bar and shows the title handed over in strLbl; the cancel action
 * dismisses the screen.
 */
#include "checkout/InStorePickupViewController.h"

#include "instore/InStoreStyle.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"

void InStorePickupViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (auto nav = navigationController()) {
        nav->navigationBar()->setBarTintColor(InStoreStyle::red());
        nav->navigationBar()->setTitleTextAttributes(
            fnd::Value::dictionary({{ui::kForegroundColorAttributeName, fnd::Value(ui::Color::whiteColor())}}));
    }
    // strLbl is read only here, so a value set after loading does not reach the label.
    if (auto label = orderLbl.lock()) label->setText(strLbl);
}

void InStorePickupViewController::onCancel(ui::BarButtonItem& /*sender*/) { dismissViewControllerAnimated(true); }

/*
 * Wires the embedded web client to the application delegate during the segue and answers the
 * platform's rotation questions from the device kind and the current children.
 */
#include "app/BaseViewController.h"

#include "app/MainWebviewViewController.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"
#include "app/MyTabBarController.h"
#include "app/Support.h"

#include "platform/device/Device.h"
#include "platform/ui/Storyboard.h"
#include "platform/foundation/Value.h"

BaseViewController::BaseViewController() { installNavigationControllerOrientationRules(); }

void BaseViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Systems before 7 lay the window out below the status bar; the top constraint is not ours
    // to move there.
    if (fnd::Value(dev::Device::systemVersion()).doubleValue() < 7.0) mainWebviewViewControllerTopConstraint.reset();
}

void BaseViewController::prepareForSegue(ui::StoryboardSegue& segue, const ui::ObjectRef& sender) {
    (void)sender;
    // The cast gives null for a destination of another type, and that null is still handed on, so
    // such a segue would clear the delegate's web client.
    auto client = std::dynamic_pointer_cast<MainWebviewViewController>(segue.destinationViewController());
    if (auto appDelegate = MyOrvaneHybridClientAppDelegate::shared()) appDelegate->setMainWebviewViewController(client);
}

ui::InterfaceOrientationMask BaseViewController::supportedInterfaceOrientations() const {
    if (Support::isOnIPad()) return ui::OrientationMask::Landscape;
    // The answer changes as soon as a child is added or removed, because nothing is cached.
    return childViewControllers().empty() ? ui::OrientationMask::All : ui::OrientationMask::Portrait;
}

#include "app/BaseViewController.h"

#include "app/MainWebviewViewController.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"
#include "app/Support.h"

#include "platform/ui/Storyboard.h"

void BaseViewController::prepareForSegue(ui::StoryboardSegue& segue, const ui::ObjectRef& sender) {
    (void)sender;
    auto client = std::dynamic_pointer_cast<MainWebviewViewController>(segue.destinationViewController());
    if (auto appDelegate = MyOrvaneHybridClientAppDelegate::shared()) appDelegate->setMainWebviewViewController(client);
}

ui::InterfaceOrientationMask BaseViewController::supportedInterfaceOrientations() const {
    if (Support::isOnIPad()) return ui::OrientationMask::Landscape;
    return childViewControllers().empty() ? ui::OrientationMask::All : ui::OrientationMask::Portrait;
}

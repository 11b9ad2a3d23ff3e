/*
 * Puts a left bar button and a title on two kinds of in-store screen. Loading installs the button
 * once, with the screen itself as target; every appearance copies displayTitle again, so a text
 * changed while the screen was covered shows on its return. A tap reaches pop, which leaves
 * through the navigation stack in one class and by dismissal in the other.
 */
#include "instore/InStoreBackAndCloseControllers.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

// A left bar button without title that sends `pop` to the screen.
template <class Screen>
void putLeftButton(Screen& screen, const char* image) {
    // The tint belongs to the controller's bar, so it outlasts this screen; with no navigation
    // controller only the button is set.
    if (auto nav = screen.navigationController()) nav->navigationBar()->setTintColor(ui::Color::whiteColor());
    auto item = std::make_shared<ui::BarButtonItem>(ui::Image::named(image), ui::BarButtonItemStyle::Bordered);
    item->setTarget(screen.template selfAs<Screen>(), &Screen::pop);
    screen.navigationItem()->setLeftBarButtonItem(item);
}

}  // namespace

void InStoreBackController::viewDidLoad() {
    InStoreMasterController::viewDidLoad();
    customNavigationBackButton();
}

void InStoreBackController::viewWillAppear(bool animated) {
    InStoreMasterController::viewWillAppear(animated);
    setTitle(displayTitle);
}

void InStoreBackController::customNavigationBackButton() { putLeftButton(*this, "Header-Icon-Arrow-Back-White-16-Normal"); }

void InStoreBackController::pop() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void InStoreCloseController::viewDidLoad() {
    InStoreMasterController::viewDidLoad();
    customNavigationBackButton();
}

void InStoreCloseController::viewWillAppear(bool animated) {
    InStoreMasterController::viewWillAppear(animated);
    setTitle(displayTitle);
}

void InStoreCloseController::customNavigationBackButton() { putLeftButton(*this, "Header-Icon-Close-Grey-24-Normal"); }

void InStoreCloseController::pop() { dismissViewControllerAnimated(true); }

/*
 * Dresses an in-store screen with its bars and toast, and slides the root that contains it up or
 * down. The root view's vertical position is the only record of the direction: 0 means up,
 * anything else down, and both the first arrow and each tap read it. A tap swaps the arrow and
 * posts the overlay status at once, then a chain of three animations moves the root, with a small
 * bounce at the end.
 */
#include "instore/InStoreBaseViewController.h"

#include "app/MyOrvaneHybridClientAppDelegate.h"
#include "instore/InStoreToastNotification.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"

#include "platform/device/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"

#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

// The arrow shown while the root is up (the platform finds it with or without ".png").
constexpr const char* kArrowDownWhileUp = "Header-Icon-Arrow-Down-White-16-Normal";
// The status bar sits over the root's title bar; the slide leaves it out.
constexpr double kStatusBarHeight = 20;

struct Stage {
    double duration;
    ui::AnimationOptions options;
    std::function<void()> changes;
};

// Runs the stages one after the other, each starting when the previous one completes.
void runStages(std::vector<Stage> stages, std::size_t index, std::function<void()> done) {
    // An index past the last stage ends the chain, so an empty list runs done at once.
    if (index == stages.size()) {
        if (done) done();
        return;
    }
    // Copied because the same call moves the vector into the completion; reading the stage there
    // would depend on the unspecified order in which arguments are evaluated.
    Stage stage = stages[index];
    ui::View::animateWithDuration(stage.duration, 0, stage.options, stage.changes,
                                  [stages = std::move(stages), index, done = std::move(done)](bool) mutable {
                                      // The completion's flag is ignored, so the next stage starts
                                      // whatever its value.
                                      runStages(std::move(stages), index + 1, std::move(done));
                                  });
}

// Returns a closure, so the frame is read when the stage runs and only its y is replaced. A view
// freed during the slide is skipped.
std::function<void()> moveTo(const std::weak_ptr<ui::View>& weakView, double y) {
    return [weakView, y] {
        if (auto view = weakView.lock()) {
            ui::Rect f = view->frame();
            view->setFrame({f.x(), y, f.width(), f.height()});
        }
    };
}

void setHidden(const std::weak_ptr<ui::View>& weakView, bool hidden) {
    if (auto view = weakView.lock()) view->setHidden(hidden);
}

void postOverlayStatus(int covering) {
    fnd::NotificationCenter::defaultCenter().post(kOverlayStatusNotification, fnd::Value(covering));
}

}  // namespace

void InStoreBaseViewController::viewDidLoad() {
    InStoreMasterController::viewDidLoad();
    fnd::Value objects = ui::Nib::loadNamed("topBarController", selfAs<InStoreBaseViewController>());
    // The leading colons are needed because the member of the same name hides the class. A null
    // result leaves the screen without a top bar.
    topBarController = objects.firstObject().objectAs<::topBarController>();
    if (topBarController) topBarController->addTopBar(topBarContainer.lock(), navigationController());

    if (auto root = gInStoreRootController.lock()) root->showHideTopAndTabMenus(true);

    auto root = inStoreRoot();
    // A screen can load while the root is down, and must then start with the up arrow. With no
    // root found it shows the down arrow.
    const bool rootIsDown = root && root->view()->frame().y() != 0;
    m_navUpDown = std::make_shared<ui::BarButtonItem>(ui::Image::named(rootIsDown ? kArrowUpImage : kArrowDownImage),
                                                      ui::BarButtonItemStyle::Bordered);
    m_navUpDown->setTarget(selfAs<InStoreBaseViewController>(), &InStoreBaseViewController::navUpDown);
    navigationItem()->setLeftBarButtonItem(m_navUpDown);

    if (auto toast = InStoreToastObject::createToastView(true)) view()->addSubview(toast);
    if (auto nav = navigationController()) nav->navigationBar()->setTintColor(ui::Color::whiteColor());
}

void InStoreBaseViewController::viewWillAppear(bool animated) {
    InStoreMasterController::viewWillAppear(animated);
    if (auto root = gInStoreRootController.lock()) root->showHideTopAndTabMenus(true);
}

void InStoreBaseViewController::viewDidAppear(bool animated) { InStoreMasterController::viewDidAppear(animated); }

void InStoreBaseViewController::didReceiveMemoryWarning() { InStoreMasterController::didReceiveMemoryWarning(); }

std::shared_ptr<InStoreViewController> InStoreBaseViewController::inStoreRoot() const {
    auto nav = navigationController();
    return nav ? std::dynamic_pointer_cast<InStoreViewController>(nav->parentViewController()) : nullptr;
}

void InStoreBaseViewController::navUpDown(ui::BarButtonItem& /*sender*/) {
    auto root = inStoreRoot();
    if (!root) return;
    if (auto label = root->minimizedTitleBarLabel.lock()) label->setText(root->currentTitle);
    // The exact comparison works because slideUp finishes by setting y to exactly 0.
    if (root->view()->frame().y() != 0)
        slideUp(*root);
    else
        slideDown(*root);
}

void InStoreBaseViewController::slideUp(InStoreViewController& root) {
    m_navUpDown->image = ui::Image::named(kArrowDownWhileUp);
    navigationItem()->setLeftBarButtonItem(m_navUpDown);
    postOverlayStatus(1);

    // The stages run after this call returns, so they hold weak pointers and don't keep the root's
    // views alive.
    std::weak_ptr<ui::View> rootView = root.view(), container = root.mainContainerView, titleBar = root.minimizedTitleBar;
    auto bar = root.minimizedTitleBar.lock();
    // A title bar 64 high gives a lift of 44, so the root goes to 0, dips to 22 and returns to 0.
    // Without a title bar the lift is 0 and there is no bounce.
    const double lift = bar ? bar->bounds().height() - kStatusBarHeight : 0;
    runStages({{0.3, ui::AnimationOption::CurveEaseIn,
                [rootView, container, titleBar] {
                    moveTo(rootView, 0)();
                    setHidden(container, false);
                    setHidden(titleBar, true);
                }},
               {0.15, 0, moveTo(rootView, lift / 2)},
               {0.15, 0, moveTo(rootView, 0)}},
              0, [] { dev::Application::sharedApplication().setStatusBarStyle(dev::StatusBarStyle::LightContent); });
}

void InStoreBaseViewController::slideDown(InStoreViewController& root) {
    m_navUpDown->image = ui::Image::named(kArrowUpImage);
    navigationItem()->setLeftBarButtonItem(m_navUpDown);
    fnd::NotificationCenter::defaultCenter().post("NavDown");
    postOverlayStatus(0);

    std::weak_ptr<ui::View> rootView = root.view(), container = root.mainContainerView, titleBar = root.minimizedTitleBar;
    auto bar = root.minimizedTitleBar.lock();
    const double lift = bar ? bar->bounds().height() - kStatusBarHeight : 0;
    const double height = root.view()->frame().height();
    // With a root 568 high and a lift of 44, y goes to 524, up to 502, and back to 524, leaving
    // the top 44 points in view. The container is hidden only in the second stage, so the content
    // stays visible while the root travels down.
    runStages({{0.3, ui::AnimationOption::CurveEaseIn,
                [rootView, height, lift] {
                    moveTo(rootView, height - lift)();
                    dev::Application::sharedApplication().setStatusBarStyle(dev::StatusBarStyle::Default);
                }},
               {0.15, 0,
                [rootView, container, titleBar, height, lift] {
                    moveTo(rootView, height - 1.5 * lift)();
                    setHidden(titleBar, false);
                    setHidden(container, true);
                }},
               {0.15, 0, moveTo(rootView, height - lift)}},
              0, nullptr);
}

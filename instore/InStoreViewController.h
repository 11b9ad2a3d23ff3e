// The in-store root of one store visit: the tab bar (Home, Explore, Find) over one embedded
// navigation controller that holds the current tab's root, the slide up over the web client and
// down to its title bar, and the overlay status it posts on each slide.
//
// Made from the storyboard "InStore" (its initial scene). The embed segue runs while the view
// loads, before viewDidLoad. The tab roots come from their storyboards on first use; a root that
// cannot be made leaves its tab without a screen. Main thread only.
#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class InStoreViewController : public ui::ViewController,
                              public ui::TabBarDelegate,
                              public ui::NavigationControllerDelegate {
public:
    static constexpr const char* kWelcomeTitle = "Welcome to Orvane";
    static constexpr const char* kExploreTitle = "Explore";
    // Height of the strip that stays on screen when the root is slid down.
    static constexpr double kMinimizedHeight = 44;

    void prepareForSegue(ui::StoryboardSegue& segue, const ui::ObjectRef& sender) override;
    void viewDidLoad() override;

    // Places the root just below the web view and slides it up until its navigation bar shows.
    void resize(const ui::ViewRef& webView);
    // Slides the root up when it is not at the top, down to its title bar when it is; posts the
    // overlay status first.
    void maximizeView();
    // Action of the minimised title bar.
    void hitMinimizedTitleBar(ui::Object& sender);
    void beaconTypeDetected(int beaconType);
    // A hook the in-store screens call before presenting; it does nothing.
    void showHideTopAndTabMenus(bool show);
    void setupTabBar();

    void tabBarDidSelectItem(ui::TabBar& tabBar, ui::TabBarItem& item) override;
    void navigationControllerDidShowViewControllerAnimated(ui::NavigationController& navigationController,
                                                           ui::ViewController& viewController,
                                                           bool animated) override;

    ui::NavigationControllerRef m_nav;
    ui::ViewControllerRef homeController, exploreController, searchController;
    ui::TabBarItemRef selectedBarItem;
    bool canPushNewView = true;
    std::string m_titleHome = "Home", m_titleExplore = "Explore", m_titleFind = "Find";
    std::string currentTitle;

    std::weak_ptr<ui::TabBar> tabBar;
    std::weak_ptr<ui::View> mainContainerView;
    std::weak_ptr<ui::View> minimizedTitleBar;
    std::weak_ptr<ui::Label> minimizedTitleBarLabel;
    std::weak_ptr<ui::LayoutConstraint> topMenuTopSpacing;
    std::weak_ptr<ui::Label> btypeLabel;

private:
    // The tab root kept in `slot`, made from its storyboard scene on first use (null when there is
    // no such scene).
    static ui::ViewControllerRef tabRoot(ui::ViewControllerRef& slot, const char* storyboard, const char* identifier);
    // Moves the root's view to `y` in three stages: `first`, then `overshoot` with the status bar
    // style, then `first` again.
    void slide(double first, double overshoot, int statusBarStyle);

    // The items as built, so a tap is matched by identity whatever the titles say.
    ui::TabBarItemRef homeItem_, exploreItem_, findItem_;
};

// The tab bar controller: one child per tab, the selected one's view above the tab bar. Selecting
// by a tap asks the delegate first and tells it after; selecting in code tells nobody.
#pragma once

#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController&) { return true; }
    virtual void tabBarControllerDidSelectViewController(TabBarController&, ViewController&) {}
};

class TabBarController : public ViewController, public TabBarDelegate {
public:
    TabBarController();

    const std::vector<ViewControllerRef>& viewControllers() const { return childViewControllers(); }
    void setViewControllers(const std::vector<ViewControllerRef>& controllers, bool animated = false);
    ViewControllerRef selectedViewController() const;
    void setSelectedViewController(const ViewControllerRef& vc);
    long selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(long index);
    const TabBarRef& tabBar() const { return tabBar_; }
    std::weak_ptr<TabBarControllerDelegate> delegate;
    void setDelegate(const std::shared_ptr<TabBarControllerDelegate>& d) { delegate = d; }

    void loadView() override;
    void tabBarDidSelectItem(TabBar& bar, TabBarItem& item) override;

private:
    void show(long index);
    void layoutContent(View& v);
    TabBarRef tabBar_;
    long selectedIndex_ = -1;
};
using TabBarControllerRef = std::shared_ptr<TabBarController>;

}  // namespace ui

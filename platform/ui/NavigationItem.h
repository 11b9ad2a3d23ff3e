// What a navigation bar shows for one controller: title or title view, left and right items, the
// back item it offers the next controller. Changes show in the bar that holds the item.
#pragma once

#include "platform/ui/BarButtonItem.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class NavigationBar;

class NavigationItem : public Object {
public:
    NavigationItem() = default;
    explicit NavigationItem(std::string title) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    ViewRef titleView() const { return titleView_; }
    void setTitleView(ViewRef view);
    std::string prompt;

    BarButtonItemRef leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    void setLeftBarButtonItem(BarButtonItemRef item, bool animated = false);
    const std::vector<BarButtonItemRef>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<BarButtonItemRef> items, bool animated = false);
    BarButtonItemRef rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
    void setRightBarButtonItem(BarButtonItemRef item, bool animated = false);
    const std::vector<BarButtonItemRef>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<BarButtonItemRef> items, bool animated = false);
    // Shown by the bar when the next controller is pushed (its title; the item's title otherwise).
    BarButtonItemRef backBarButtonItem;
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);
    bool leftItemsSupplementBackButton = false;

private:
    friend class NavigationBar;
    void changed();
    std::string title_;
    ViewRef titleView_;
    std::vector<BarButtonItemRef> left_, right_;
    bool hidesBackButton_ = false;
    std::weak_ptr<NavigationBar> bar_;
};
using NavigationItemRef = std::shared_ptr<NavigationItem>;

}  // namespace ui

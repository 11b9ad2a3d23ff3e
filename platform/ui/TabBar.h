// The tab bar and its items. Each item shows as a button across the bar in equal widths; tapping
// one selects it and tells the delegate (again when it was already selected). Items draw their
// images as given when the images' rendering mode says so, tinted otherwise; title attributes per
// state fall back to the item class's appearance.
#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <map>
#include <memory>
#include <vector>

namespace ui {

class TabBar;

struct TabBarItemAppearance {
    std::map<ControlState, fnd::Value> titleTextAttributes;
    void setTitleTextAttributes(const fnd::Value& attributes, ControlState state) { titleTextAttributes[state] = attributes; }
};

class TabBarItem : public BarItem {
public:
    TabBarItem() = default;
    TabBarItem(std::string title, ImageRef image, ImageRef selectedImage);
    TabBarItem(std::string title, ImageRef image, long tag);

    ImageRef selectedImage;
    std::string badgeValue;
    Point titlePositionAdjustment;
    // The older way of giving both images in their own colours.
    void setFinishedSelectedImage(ImageRef selected, ImageRef unselected);

    fnd::Value titleTextAttributesForState(ControlState state) const override;
    static TabBarItemAppearance& appearance();
    static void resetAppearance();
};
using TabBarItemRef = std::shared_ptr<TabBarItem>;

class TabBarDelegate {
public:
    virtual ~TabBarDelegate() = default;
    virtual void tabBarDidSelectItem(TabBar&, TabBarItem&) {}
};

struct TabBarAppearance {
    ColorRef tintColor, barTintColor, selectedImageTintColor;
    ImageRef backgroundImage, selectionIndicatorImage, shadowImage;
};

class TabBar : public View {
public:
    static constexpr double kHeight = 49;
    TabBar();
    explicit TabBar(const Rect& frame);

    const std::vector<TabBarItemRef>& items() const { return items_; }
    void setItems(std::vector<TabBarItemRef> items, bool animated = false);
    TabBarItemRef selectedItem() const { return selected_.lock(); }
    // Selecting in code does not tell the delegate.
    void setSelectedItem(const TabBarItemRef& item);
    std::weak_ptr<TabBarDelegate> delegate;
    void setDelegate(const std::shared_ptr<TabBarDelegate>& d) { delegate = d; }

    ColorRef barTintColor;
    ColorRef selectedImageTintColor;
    ImageRef backgroundImage, selectionIndicatorImage, shadowImage;
    bool translucent = true;

    // The button that stands for an item (tests tap it).
    std::shared_ptr<Button> buttonForItem(const TabBarItemRef& item) const;
    // The image an item shows now (the selected image while selected).
    ImageRef displayedImageForItem(const TabBarItemRef& item) const;

    static TabBarAppearance& appearance();
    static void resetAppearance();

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override { return {size.width, kHeight}; }

private:
    void rebuild();
    void refreshButtons();
    void tapped(const TabBarItemRef& item);

    std::vector<TabBarItemRef> items_;
    std::weak_ptr<TabBarItem> selected_;
    std::vector<std::shared_ptr<Button>> buttons_;
};
using TabBarRef = std::shared_ptr<TabBar>;

}  // namespace ui

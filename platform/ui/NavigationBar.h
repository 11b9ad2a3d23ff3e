// The navigation bar: a stack of navigation items, of which it shows the top one (title, left and
// right items) and a back button titled after the item below it. Looks not set on the bar come
// from the class's appearance proxy.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ui {

enum class BarStyle { Default, Black, BlackTranslucent };
enum class BarMetrics { Default, LandscapePhone, DefaultPrompt };

struct NavigationBarAppearance {
    ColorRef barTintColor, tintColor;
    fnd::Value titleTextAttributes;
    std::map<BarMetrics, ImageRef> backgroundImages;
    ImageRef shadowImage;
    void setBarTintColor(ColorRef c) { barTintColor = std::move(c); }
    void setTintColor(ColorRef c) { tintColor = std::move(c); }
    void setTitleTextAttributes(const fnd::Value& a) { titleTextAttributes = a; }
    void setBackgroundImage(ImageRef image, BarMetrics metrics) { backgroundImages[metrics] = std::move(image); }
    void setShadowImage(ImageRef image) { shadowImage = std::move(image); }
};

class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;
    NavigationBar();
    explicit NavigationBar(const Rect& frame);

    BarStyle barStyle = BarStyle::Default;
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t);
    ColorRef barTintColor() const;
    void setBarTintColor(ColorRef color);
    void setTintColor(ColorRef color) override;
    fnd::Value titleTextAttributes() const;
    void setTitleTextAttributes(const fnd::Value& attributes);
    ImageRef backgroundImageForBarMetrics(BarMetrics metrics) const;
    void setBackgroundImage(ImageRef image, BarMetrics metrics);
    ImageRef shadowImage() const;
    void setShadowImage(ImageRef image);

    const std::vector<NavigationItemRef>& items() const { return items_; }
    void setItems(std::vector<NavigationItemRef> items, bool animated = false);
    void pushNavigationItem(const NavigationItemRef& item, bool animated = false);
    NavigationItemRef popNavigationItemAnimated(bool animated = false);
    NavigationItemRef topItem() const { return items_.empty() ? nullptr : items_.back(); }
    NavigationItemRef backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2]; }

    // What the back button does (the navigation controller pops).
    std::function<void()> onBack;
    // The views the bar shows now: the back button (when shown), the title label and the views of
    // the left and right items (buttons, or the items' custom views).
    std::shared_ptr<Button> backButton() const { return backButton_; }
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    ViewRef viewForItem(const BarButtonItemRef& item) const;

    static NavigationBarAppearance& appearance();
    static void resetAppearance();

    void layoutSubviews() override;
    void didMoveToWindow() override;
    Size sizeThatFits(Size size) const override { return {size.width, kHeight}; }

private:
    friend class NavigationItem;
    void itemsChanged();
    ViewRef makeItemView(const BarButtonItemRef& item);

    bool translucent_ = true;
    bool ownTint_ = false;
    ColorRef barTintColor_;
    fnd::Value titleTextAttributes_;
    std::map<BarMetrics, ImageRef> backgroundImages_;
    ImageRef shadowImage_;
    std::vector<NavigationItemRef> items_;
    std::shared_ptr<Button> backButton_;
    std::shared_ptr<Label> titleLabel_;
    ViewRef titleView_;
    std::vector<std::pair<BarButtonItemRef, ViewRef>> leftViews_, rightViews_;
};
using NavigationBarRef = std::shared_ptr<NavigationBar>;

}  // namespace ui

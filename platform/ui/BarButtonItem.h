// Bar items: the buttons of navigation bars and the items of tab bars. A bar button item shows as
// a button in its bar (or as its custom view); tapping that button sends the item's action.
// Appearance proxies hold class-wide defaults that items without their own value use; tests reset
// them with resetAppearance.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ui {

class BarItem : public Object {
public:
    std::string title;
    ImageRef image;
    ImageRef landscapeImagePhone;
    EdgeInsets imageInsets;
    bool enabled = true;
    long tag = 0;
    void setTitleTextAttributes(const fnd::Value& attributes, ControlState state);
    // The item's own attributes for the state, else its class's appearance.
    virtual fnd::Value titleTextAttributesForState(ControlState state) const;

protected:
    // The item's own attributes for the state, else the class appearance's.
    fnd::Value attributesOr(ControlState state, const std::map<ControlState, fnd::Value>& appearance) const;

private:
    std::map<ControlState, fnd::Value> attributes_;
};

enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem {
    Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action, Organize,
    Bookmarks, Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind, FastForward, Undo, Redo,
};

class BarButtonItem;

struct BarButtonItemAppearance {
    ColorRef tintColor;
    std::map<ControlState, fnd::Value> titleTextAttributes;
    std::map<ControlState, ImageRef> backgroundImages;
    void setTitleTextAttributes(const fnd::Value& attributes, ControlState state) { titleTextAttributes[state] = attributes; }
    void setTintColor(ColorRef c) { tintColor = std::move(c); }
    void setBackgroundImage(ImageRef image, ControlState state) { backgroundImages[state] = std::move(image); }
};

class BarButtonItem : public BarItem {
public:
    using Action = std::function<void(BarButtonItem&)>;
    BarButtonItem() = default;
    BarButtonItem(ImageRef image, BarButtonItemStyle style, Action action = nullptr);
    BarButtonItem(const std::string& title, BarButtonItemStyle style, Action action = nullptr);
    BarButtonItem(BarButtonSystemItem item, Action action = nullptr);
    explicit BarButtonItem(ViewRef customView);

    BarButtonItemStyle style = BarButtonItemStyle::Plain;
    ViewRef customView;
    double width = 0;
    ColorRef tintColor;
    bool isSystemItem() const { return systemItem_ != nullptr; }
    BarButtonSystemItem systemItem() const { return systemItem_ ? *systemItem_ : BarButtonSystemItem::Done; }

    void setAction(Action action) { action_ = std::move(action); }
    bool hasAction() const { return static_cast<bool>(action_); }
    // Binds a member function through a weak reference.
    template <class T>
    void setTarget(const std::shared_ptr<T>& target, void (T::*method)(BarButtonItem&)) {
        std::weak_ptr<T> weak = target;
        action_ = [weak, method](BarButtonItem& item) {
            if (auto t = weak.lock()) ((*t).*method)(item);
        };
    }
    template <class T>
    void setTarget(const std::shared_ptr<T>& target, void (T::*method)()) {
        std::weak_ptr<T> weak = target;
        action_ = [weak, method](BarButtonItem&) {
            if (auto t = weak.lock()) ((*t).*method)();
        };
    }
    // What a tap on the item does (nothing while disabled).
    void sendAction();

    fnd::Value titleTextAttributesForState(ControlState state) const override;
    static BarButtonItemAppearance& appearance();
    static void resetAppearance();

private:
    Action action_;
    std::shared_ptr<BarButtonSystemItem> systemItem_;
};
using BarButtonItemRef = std::shared_ptr<BarButtonItem>;

}  // namespace ui

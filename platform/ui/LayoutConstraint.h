// Layout constraints as objects: there is no general solver. A constraint records its items,
// attributes and a settable constant; the view it was added to (its owner) has a layout function,
// given by the screen's builder, that places the subviews from the constants. Changing a constant
// asks the owner, the first item and the first item's superview for layout.
#pragma once

#include "platform/ui/Object.h"

#include <memory>
#include <string>

namespace ui {

class View;
using ViewRef = std::shared_ptr<View>;

enum class LayoutAttribute {
    NotAnAttribute, Left, Right, Top, Bottom, Leading, Trailing, Width, Height, CenterX, CenterY, Baseline,
};
enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

class LayoutConstraint : public Object {
public:
    LayoutConstraint() = default;
    static std::shared_ptr<LayoutConstraint> constraintWithItem(const ViewRef& item, LayoutAttribute attribute,
                                                                 LayoutRelation relation, const ViewRef& toItem,
                                                                 LayoutAttribute toAttribute, double multiplier,
                                                                 double constant);

    double constant() const { return constant_; }
    virtual void setConstant(double constant);
    ViewRef firstItem() const { return first_.lock(); }
    ViewRef secondItem() const { return second_.lock(); }
    LayoutAttribute firstAttribute = LayoutAttribute::NotAnAttribute;
    LayoutAttribute secondAttribute = LayoutAttribute::NotAnAttribute;
    LayoutRelation relation = LayoutRelation::Equal;
    double multiplier = 1;
    float priority = 1000;
    std::string identifier;

    // The view the constraint was added to.
    ViewRef owner() const { return owner_.lock(); }
    bool isActive() const { return active_; }
    // Activating adds it to the first item's superview (or the first item without one).
    void setActive(bool active);

    void setItems(const ViewRef& first, const ViewRef& second) {
        first_ = first;
        second_ = second;
    }
    std::string description() const override;

private:
    friend class View;
    double constant_ = 0;
    std::weak_ptr<View> first_, second_, owner_;
    bool active_ = false;
};
using LayoutConstraintRef = std::shared_ptr<LayoutConstraint>;

}  // namespace ui

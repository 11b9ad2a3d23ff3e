/*
 * Builds constraint records and passes changes of their constant or active state to the views
 * concerned. Items and owner are held weakly, so each use locks them first and skips a view that
 * is gone. Activation works through a view's constraint list, not on the constraint alone.
 */
#include "platform/ui/LayoutConstraint.h"

#include "platform/ui/View.h"

#include <cstdio>

namespace ui {

LayoutConstraintRef LayoutConstraint::constraintWithItem(const ViewRef& item, LayoutAttribute attribute,
                                                         LayoutRelation relation, const ViewRef& toItem,
                                                         LayoutAttribute toAttribute, double multiplier,
                                                         double constant) {
    auto c = std::make_shared<LayoutConstraint>();
    c->setItems(item, toItem);
    c->firstAttribute = attribute;
    c->relation = relation;
    c->secondAttribute = toAttribute;
    c->multiplier = multiplier;
    c->constant_ = constant;
    return c;
}

void LayoutConstraint::setConstant(double constant) {
    // Setting the same constant again asks for no layout.
    if (constant == constant_) return;
    constant_ = constant;
    if (auto o = owner()) o->setNeedsLayout();
    if (auto f = firstItem()) {
        f->setNeedsLayout();
        if (auto s = f->superview()) s->setNeedsLayout();
    }
}

void LayoutConstraint::setActive(bool active) {
    if (active == active_) return;
    // Holds a reference across removeConstraint, so that active_ can still be written if the owner
    // had the last one.
    auto self = selfAs<LayoutConstraint>();
    if (!active) {
        if (auto o = owner()) o->removeConstraint(self);
        active_ = false;
        return;
    }
    auto first = firstItem();
    if (!first) return;
    auto target = first->superview() ? first->superview() : first;
    target->addConstraint(self);
}

std::string LayoutConstraint::description() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, " constant=%g", constant_);
    return "<" + className() + (identifier.empty() ? "" : " " + identifier) + buf + ">";
}

}  // namespace ui

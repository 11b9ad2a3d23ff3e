// Pieces the device-wall storyboard's builders share: views made through the loader, constraints
// that only carry a constant, and layout functions that place subviews from those constants.
#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Nib.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace devicewallscenes {

inline constexpr const char* kBoldFont = "OrvaneSorel-Bold";
inline constexpr const char* kMediumFont = "OrvaneSorel-Medium";

template <class V, class... Args>
std::shared_ptr<V> add(ui::NibLoader& loader, const ui::ViewRef& parent, Args&&... args) {
    auto view = loader.make<V>(std::forward<Args>(args)...);
    parent->addSubview(view);
    return view;
}

inline std::shared_ptr<ui::Label> addLabel(ui::NibLoader& loader, const ui::ViewRef& parent, const ui::Rect& frame,
                                           const char* font, double size, const std::string& text = "") {
    auto label = add<ui::Label>(loader, parent, frame);
    label->setFont(ui::Font::fontWithName(font, size));
    label->setText(text);
    return label;
}

// A constraint of `holder` on one attribute of `item`, with its starting constant.
inline ui::LayoutConstraintRef constant(ui::NibLoader& loader, const ui::ViewRef& holder, const ui::ViewRef& item,
                                        ui::LayoutAttribute attribute, double value, const std::string& identifier) {
    return loader.constraint(holder, item, attribute, nullptr, ui::LayoutAttribute::NotAnAttribute, value, identifier);
}

// A layout function that calls place(view, items...) while every item is alive. The items are
// held weakly: the view owns its layout function and its subviews and constraints already.
template <class Place, class... Items>
ui::LayoutFunction placing(Place place, const std::shared_ptr<Items>&... items) {
    return [place, weak = std::make_tuple(std::weak_ptr<Items>(items)...)](ui::View& view) {
        std::apply(
            [&](const auto&... w) {
                auto locked = std::make_tuple(w.lock()...);
                const bool alive = std::apply([](const auto&... l) { return (true && ... && static_cast<bool>(l)); }, locked);
                if (alive) std::apply([&](const auto&... l) { place(view, *l...); }, locked);
            },
            weak);
    };
}

}  // namespace devicewallscenes

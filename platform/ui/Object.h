// Base of the UI layer's objects: views, controllers, constraints, bar items, gesture recognisers
// and any application object a screen builder makes.
//
// Objects are held by std::shared_ptr; weak references (outlets, delegates, parents) are
// std::weak_ptr. Main thread only.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

namespace ui {

class Object : public fnd::Object {
public:
    // Called on every object a storyboard or nib builds, after all of them exist and their
    // outlets are connected.
    virtual void awakeFromNib() {}

    // The class name as the outline and the logs show it ("Label", "InStoreHomeController").
    std::string className() const;
    std::string description() const override;

    // This object as a shared or weak pointer of its own class (null if it is not a T, or if it is
    // not held by a shared_ptr).
    template <class T>
    std::shared_ptr<T> selfAs() {
        return std::dynamic_pointer_cast<T>(weak_from_this().lock());
    }
    template <class T>
    std::weak_ptr<T> weakSelf() {
        return selfAs<T>();
    }
};
using ObjectRef = std::shared_ptr<Object>;

// The demangled name of a dynamic type, without the "ui::" prefix.
std::string demangledClassName(const std::type_info& type);

}  // namespace ui

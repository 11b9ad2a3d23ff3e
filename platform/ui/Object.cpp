/*
 * Gets readable class names from runtime type information; description() wraps the name in angle
 * brackets.
 */
#include "platform/ui/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace ui {

std::string demangledClassName(const std::type_info& type) {
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : type.name();
    // The demangler allocates its result with malloc, so it is released here; freeing null is
    // harmless.
    std::free(raw);
    if (name.rfind("ui::", 0) == 0) name.erase(0, 4);
    return name;
}

std::string Object::className() const {
    return demangledClassName(typeid(*this));
}

std::string Object::description() const {
    return "<" + className() + ">";
}

}  // namespace ui

// A printf-style formatter with the platform's "%@" (the description of a value; absent prints
// "(null)").
//
// Conversions: d i u x X o c s @ f F e E g G %, with flags '-', '0', '+', ' ', '#', widths and
// precisions (also '*'), length modifiers (hh h l ll q z j t L, accepted and used for the width of
// unsigned conversions) and positions ("%2$@"). Arguments are type-safe: a Value, any integer,
// enum, float or double, bool, const char*, std::string, std::string_view, or anything a Value can
// be made from (an error, an object). They convert leniently: a Value given to %d gives its
// intValue, a number given to %@ its description, a text given to %d its integer value.
// A conversion with no argument left prints nothing; nothing here throws.
#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace fnd {

// One argument of format(). It only refers to texts it was given, so it lives no longer than the
// call.
class FormatArg {
public:
    enum class Type { Signed, Unsigned, Double, Bool, Text, NullText, Value };

    template <class T>
    FormatArg(const T& v) {   // NOLINT: implicit on purpose, format()'s arguments convert to it
        using D = std::decay_t<T>;
        if constexpr (std::is_same_v<D, bool>) {
            type = Type::Bool;
            i = v ? 1 : 0;
        } else if constexpr (std::is_enum_v<D>) {
            type = Type::Signed;
            i = static_cast<std::int64_t>(v);
        } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
            type = Type::Signed;
            i = v;
        } else if constexpr (std::is_integral_v<D>) {
            type = Type::Unsigned;
            u = v;
        } else if constexpr (std::is_same_v<D, float>) {
            type = Type::Value;   // so that %@ prints a float's own digits
            value = Value(v);
        } else if constexpr (std::is_floating_point_v<D>) {
            type = Type::Double;
            d = static_cast<double>(v);
        } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
            const char* p = v;
            if (p) {
                type = Type::Text;
                s = p;
            } else {
                type = Type::NullText;
            }
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            type = Type::Text;
            s = std::string_view(v);
        } else {
            static_assert(std::is_constructible_v<Value, const T&>, "format() cannot print this type");
            type = Type::Value;
            value = Value(v);
        }
    }

    Type type = Type::NullText;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    std::string_view s;
    Value value;
};

// The formatter behind format(), for callers that hold the arguments already.
std::string formatArgs(std::string_view fmt, const FormatArg* args, std::size_t count);

template <class... Args>
std::string format(std::string_view fmt, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return formatArgs(fmt, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return formatArgs(fmt, list, sizeof...(Args));
    }
}

}  // namespace fnd

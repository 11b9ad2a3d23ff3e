/*
 * Copies a simdjson DOM element into standard containers by recursion over arrays and objects, and
 * counts the nodes of the result the same way. The copy owns its strings, so it can outlive the
 * parser.
 */
#include "bench/support/PlainTree.h"

#include <string_view>

namespace bench {

PlainValue plainTree(simdjson::dom::element e) {
    using simdjson::dom::element_type;
    PlainValue out;
    switch (e.type()) {
        case element_type::ARRAY: {
            PlainValue::Array items;
            // The switch has already checked the type, so the unchecked getters are valid in each
            // case.
            simdjson::dom::array a = e.get_array().value_unsafe();
            items.reserve(a.size());
            for (simdjson::dom::element child : a) items.push_back(plainTree(child));
            out.v = std::move(items);
            break;
        }
        case element_type::OBJECT: {
            PlainValue::Object fields;
            simdjson::dom::object o = e.get_object().value_unsafe();
            // emplace keeps the first value when a key repeats.
            for (simdjson::dom::key_value_pair field : o)
                fields.emplace(std::string(field.key), plainTree(field.value));
            out.v = std::move(fields);
            break;
        }
        case element_type::INT64: out.v = e.get_int64().value_unsafe(); break;
        // Reached only by integers above the int64 range, such as 9223372036854775808.
        case element_type::UINT64: out.v = e.get_uint64().value_unsafe(); break;
        case element_type::DOUBLE: out.v = e.get_double().value_unsafe(); break;
        case element_type::STRING: out.v = std::string(e.get_string().value_unsafe()); break;
        case element_type::BOOL: out.v = e.get_bool().value_unsafe(); break;
        case element_type::NULL_VALUE: out.v = nullptr; break;
    }
    return out;
}

std::size_t nodeCount(const PlainValue& value) {
    // A value counts itself and keys count nothing: {"a":[1,2]} gives 4.
    std::size_t n = 1;
    if (auto* a = std::get_if<PlainValue::Array>(&value.v))
        for (const PlainValue& item : *a) n += nodeCount(item);
    if (auto* o = std::get_if<PlainValue::Object>(&value.v))
        for (const auto& [key, item] : *o) n += nodeCount(item);
    return n;
}

}  // namespace bench

// The floor of the reply path: a parsed JSON document as a plain tree of standard containers
// (std::map, std::vector, std::string), built from simdjson's DOM. Nothing else is done with it.
#pragma once

#include <simdjson.h>

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace bench {

struct PlainValue {
    using Array = std::vector<PlainValue>;
    using Object = std::map<std::string, PlainValue>;
    std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object> v;
};

PlainValue plainTree(simdjson::dom::element element);

// Counts the nodes, so a benchmark can show the tree was built.
std::size_t nodeCount(const PlainValue& value);

}  // namespace bench

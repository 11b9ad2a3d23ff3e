/*
 * Wraps a value and its root key in a small dictionary, stores that as a header plus an encoded
 * property list, and unwraps it only when both match.
 */
#include "platform/foundation/KeyedArchive.h"

#include "platform/foundation/PropertyList.h"

#include <cstdio>
#include <string>

namespace fnd::archive {

namespace {
// Compared byte for byte on reading, so changing it makes existing archives unreadable.
constexpr std::string_view kHeader = "myorvane-archive 1\n";
}

Bytes archivedDataWithRootObject(std::string_view rootKey, const Value& root) {
    std::string body;
    Value envelope = Value::dictionary({{"root", Value(rootKey)}, {"object", root}});
    if (root.isAbsent() || !plist::encode(envelope, body)) {
        std::fprintf(stderr, "KeyedArchive: refused an object that is not a property list\n");
        return {};
    }
    Bytes out(kHeader.begin(), kHeader.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Value unarchiveObjectWithData(const Bytes& bytes, std::string_view rootKey) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // substr() clamps, so input shorter than the header simply fails to match.
    if (text.substr(0, kHeader.size()) != kHeader) return {};
    Value envelope = plist::decode(text.substr(kHeader.size()));
    Value root = envelope["root"];
    if (!root.isString() || root.str() != rootKey) return {};
    return envelope["object"];
}

}  // namespace fnd::archive

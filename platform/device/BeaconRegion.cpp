/*
 * Reduces UUID text to one upper-case spelling and uses it to decide whether a beacon belongs to a
 * region. The longer constructors delegate to the shorter ones, so the text goes through
 * canonicalUuid once and major and minor stay absent unless given.
 */
#include "platform/device/BeaconRegion.h"

#include <cctype>

namespace dev {

std::optional<std::string> canonicalUuid(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        // The hyphen places follow from the group lengths: 8, then 8+1+4 = 13, 18 and 23. The cast
        // matters because the cctype functions are undefined for negative char values.
        if (hyphenPlace ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return out;
}

BeaconRegion::BeaconRegion(std::string_view uuid, std::string identifier)
    : proximityUUID(canonicalUuid(uuid).value_or("")), identifier(std::move(identifier)) {}

BeaconRegion::BeaconRegion(std::string_view uuid, int major, std::string identifier)
    : BeaconRegion(uuid, std::move(identifier)) {
    this->major = major;
}

BeaconRegion::BeaconRegion(std::string_view uuid, int major, int minor, std::string identifier)
    : BeaconRegion(uuid, major, std::move(identifier)) {
    this->minor = minor;
}

bool BeaconRegion::containsBeacon(const Beacon& beacon) const {
    // Malformed beacon text yields no value, which is unequal to every string, so such a beacon
    // matches no region.
    if (!isValid() || canonicalUuid(beacon.proximityUUID) != proximityUUID) return false;
    if (major && *major != beacon.major) return false;
    if (minor && *minor != beacon.minor) return false;
    return true;
}

std::string BeaconRegion::description() const {
    std::string d = "BeaconRegion (identifier:'" + identifier + "', uuid:" + proximityUUID;
    d += ", major:" + (major ? std::to_string(*major) : std::string("(null)"));
    d += ", minor:" + (minor ? std::to_string(*minor) : std::string("(null)")) + ")";
    return d;
}

}  // namespace dev

// Beacon regions and the beacons seen in them.
//
// A region names a proximity UUID and, optionally, a major and a minor value; a beacon belongs to
// it when every value the region names is equal. UUIDs compare in their canonical upper-case
// 8-4-4-4-12 form, whatever case they were written in.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dev {

enum class Proximity { Unknown = 0, Immediate = 1, Near = 2, Far = 3 };
enum class RegionState { Unknown = 0, Inside = 1, Outside = 2 };

struct Beacon {
    std::string proximityUUID;
    int major = 0;                    // 0 to 65535
    int minor = 0;                    // 0 to 65535
    long rssi = 0;                    // dBm; 0 when not measured
    Proximity proximity = Proximity::Unknown;
    double accuracy = -1;             // metres; negative when unknown
};

// The canonical upper-case form of a UUID text, or absent when the text is not one.
std::optional<std::string> canonicalUuid(std::string_view text);

class BeaconRegion : public fnd::Object {
public:
    BeaconRegion(std::string_view proximityUUID, std::string identifier);
    BeaconRegion(std::string_view proximityUUID, int major, std::string identifier);
    BeaconRegion(std::string_view proximityUUID, int major, int minor, std::string identifier);

    // Canonical form; empty when the text given was not a UUID (monitoring such a region fails).
    std::string proximityUUID;
    std::optional<int> major;
    std::optional<int> minor;
    std::string identifier;
    bool notifyOnEntry = true;
    bool notifyOnExit = true;
    bool notifyEntryStateOnDisplay = false;

    bool isValid() const { return !proximityUUID.empty(); }
    bool containsBeacon(const Beacon& beacon) const;
    std::string description() const override;
};
using BeaconRegionRef = std::shared_ptr<BeaconRegion>;

}  // namespace dev

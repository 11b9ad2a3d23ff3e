// The in-store backend's command table: which common fields each command carries, and which
// notification announces each reply. Pure data and lookups, safe from any thread.
//
// Notification names are "NOTIFICATION_" + a stem + "_SUCCESS" or "_FAIL"; the stems are fixed per
// command and are not always the command's name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace backend {

// Common request fields, as bits of CommandRow::fields.
enum CommonField : unsigned {
    kMdn = 1u << 0,         // "mdn"
    kLocalTime = 1u << 1,   // "localtime"
    kAppVersion = 1u << 2,  // "appversion"
    kJtkVersion = 1u << 3,  // "jtkversion"
    kSessionId = 1u << 4,   // "sessionId"
    kStoreId = 1u << 5,     // "storeId"
    kAllCommonFields = kMdn | kLocalTime | kAppVersion | kJtkVersion | kSessionId | kStoreId,
};

// "ostype": the fixed text "iOS", or the system's own name.
enum class OsType { Fixed, SystemName };

struct CommandRow {
    std::string_view cmd;
    unsigned fields;
    OsType ostype;
    // Stem of the failure posted when the request itself fails (transport, time-out, cancel).
    std::string_view transportFailureStem;
};

// The row of a command this client sends; nullptr for any other name.
const CommandRow* commandRow(std::string_view cmd);

// Stem of the banner pair: the outcomes of a banner card's twin product lookup.
inline constexpr std::string_view kBannerLookupStem = "GET_SCANNED_BANNER_PRODUCT_DETAIL";

// The notification announcing a reply that names `cmd`, with a "200" status (`success`) or any
// other; none for a command without a row (onExit included). With `bannerLookup` (the banner
// card's twin lookup asked), a product-lookup reply goes to the banner pair, so every reply
// reaches the one who asked.
std::optional<std::string> replyNotification(std::string_view cmd, bool success, bool bannerLookup);

// "NOTIFICATION_" + stem + "_SUCCESS" / "_FAIL".
std::string notificationName(std::string_view stem, bool success);

}  // namespace backend

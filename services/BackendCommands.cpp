/*
 * Maps backend command names to the fields a request carries and to the notification that
 * announces its outcome. Two constant tables are searched by exact name, one for building requests
 * and one for handling replies. They don't cover the same names: onExit has only a command row and
 * selfCheckin only a reply row. Nothing here changes at run time, so lookups may come in any
 * order.
 */
#include "services/BackendCommands.h"

#include <array>

namespace backend {
namespace {

// The full mask is 63, and clearing the local time bit (2) leaves 61; getDWItems also clears kMdn,
// leaving 60.
constexpr unsigned kNoLocalTime = kAllCommonFields & ~kLocalTime;

// The array size must match the number of rows. Too many rows fail to compile, but too few leave
// blank entries that an empty command name would match.
constexpr std::array<CommandRow, 12> kCommands{{
    {"onEntry", kMdn | kLocalTime | kAppVersion | kJtkVersion, OsType::Fixed, "ON_ENTRY"},
    {"onExit", kAllCommonFields, OsType::SystemName, "ON_EXIT"},
    {"getHelp", kAllCommonFields, OsType::SystemName, "GET_HELP"},
    {"exploreZone", kNoLocalTime, OsType::SystemName, "EXPLORE"},
    {"getOptProductDetailsPageInfo", kAllCommonFields, OsType::Fixed, "GET_SCANNED_PRODUCT_DETAIL"},
    {"getStoredCreditCards", kAllCommonFields, OsType::Fixed, "GET_STORED_CREDIT_CARD"},
    {"processPayment", kAllCommonFields, OsType::Fixed, "PROCESS_PAYMENT"},
    {"getMtnList", kAllCommonFields, OsType::Fixed, "GETMTNLIST"},
    // The device list carries the caller's subscriber number among its own fields.
    {"getDWItems", kNoLocalTime & ~kMdn, OsType::Fixed, "GETDWITEMS"},
    {"checkOut", kNoLocalTime, OsType::SystemName, "SELF_CHECKOUT"},
    {"sendEmail", kAllCommonFields, OsType::Fixed, "SEND_EMAIL"},
    {"compareDevices", kAllCommonFields, OsType::Fixed, "COMPARE_DEVICES"},
}};

// Success and failure have separate stems because a command's two outcomes may be announced under
// different names, as for selfCheckin.
struct ReplyRow {
    std::string_view cmd;
    std::string_view successStem;
    std::string_view failureStem;
    // Stem of both outcomes when a banner card's twin lookup asked; empty for none.
    std::string_view bannerStem;
};

constexpr std::array<ReplyRow, 12> kReplies{{
    {"onEntry", "ON_ENTRY", "ON_ENTRY", {}},
    {"getHelp", "GET_HELP", "GET_HELP", {}},
    {"getOptProductDetailsPageInfo", "GET_SCANNED_PRODUCT_DETAIL", "GET_SCANNED_PRODUCT_DETAIL", kBannerLookupStem},
    {"getStoredCreditCards", "GET_STORED_CREDIT_CARD", "GET_STORED_CREDIT_CARD", {}},
    {"processPayment", "PROCESS_PAYMENT", "PROCESS_PAYMENT", {}},
    // A refused check-in is announced as a refused payment.
    {"selfCheckin", "SELF_CHECKIN", "PROCESS_PAYMENT", {}},
    {"checkOut", "SELF_CHECKOUT", "SELF_CHECKOUT", {}},
    {"exploreZone", "EXPLORE", "EXPLORE", {}},
    {"sendEmail", "SEND_EMAIL", "SEND_EMAIL", {}},
    {"getMtnList", "GETMTNLIST", "GETMTNLIST", {}},
    {"getDWItems", "GETDWITEMS", "GETDWITEMS", {}},
    {"compareDevices", "COMPARE_DEVICES", "COMPARE_DEVICES", {}},
}};

}  // namespace

// The pointer refers to the constant table, so it stays valid for the whole run and must not be
// freed.
const CommandRow* commandRow(std::string_view cmd) {
    for (const auto& row : kCommands)
        if (row.cmd == cmd) return &row;
    return nullptr;
}

// A refused selfCheckin gives "NOTIFICATION_PROCESS_PAYMENT_FAIL". The banner flag matters only
// for a row with a banner stem; other commands ignore it and use their usual names.
std::optional<std::string> replyNotification(std::string_view cmd, bool success, bool bannerLookup) {
    for (const auto& row : kReplies) {
        if (row.cmd != cmd) continue;
        if (bannerLookup && !row.bannerStem.empty()) return notificationName(row.bannerStem, success);
        return notificationName(success ? row.successStem : row.failureStem, success);
    }
    return std::nullopt;
}

std::string notificationName(std::string_view stem, bool success) {
    std::string name = "NOTIFICATION_";
    name += stem;
    name += success ? "_SUCCESS" : "_FAIL";
    return name;
}

}  // namespace backend

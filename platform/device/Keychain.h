// The device keychain: one store of generic-password items, kept in a file under the device home
// readable by the owner only and written atomically.
//
// Calls take dictionaries keyed by the constants below, as the platform's item calls do, and
// answer a status code. Items are keyed by (service, account): adding a second item with the
// same pair is a duplicate. Safe from any thread; every call reads the store afresh, so a new
// device home is seen at once.
#pragma once

#include "platform/foundation/Value.h"

#include <string>

namespace dev {

// Keys of queries and attribute dictionaries.
inline constexpr char kSecClass[] = "class";
inline constexpr char kSecClassGenericPassword[] = "genericPassword";
inline constexpr char kSecAttrService[] = "service";
inline constexpr char kSecAttrAccount[] = "account";
inline constexpr char kSecAttrLabel[] = "label";
inline constexpr char kSecAttrGeneric[] = "generic";          // data
inline constexpr char kSecAttrAccessGroup[] = "accessGroup";  // defaults to the bundle identifier
inline constexpr char kSecAttrAccessible[] = "accessible";    // defaults to when-unlocked
inline constexpr char kSecAttrAccessibleWhenUnlocked[] = "whenUnlocked";
inline constexpr char kSecAttrAccessibleWhenUnlockedThisDeviceOnly[] = "whenUnlockedThisDeviceOnly";
inline constexpr char kSecValueData[] = "data";
inline constexpr char kSecReturnData[] = "returnData";
inline constexpr char kSecReturnAttributes[] = "returnAttributes";
inline constexpr char kSecMatchLimit[] = "matchLimit";
inline constexpr char kSecMatchLimitOne[] = "one";
inline constexpr char kSecMatchLimitAll[] = "all";

// Status codes.
enum KeychainStatus : int {
    kKeychainSuccess = 0,
    kKeychainItemNotFound = -25300,
    kKeychainDuplicateItem = -25299,
    kKeychainParam = -50,
    kKeychainInteractionNotAllowed = -25308,
    kKeychainMissingEntitlement = -34018,
    kKeychainIO = -36,           // the store could not be written
    kKeychainDecode = -26275,    // the store file is unreadable; it is left as it is
};

class Keychain {
public:
    enum class Operation { Add, CopyMatching, Update, Delete };

    // Adds an item from `attributes` (class, service, account, label, generic, access group,
    // accessibility, data). With return keys set, `result` gets what copyMatching would give.
    [[nodiscard]] static int add(const fnd::Value& attributes, fnd::Value* result = nullptr);
    // Finds the items whose attributes equal every attribute the query names. `result` gets, for
    // match limit one (the default), the data (return data), the attribute dictionary (return
    // attributes) or that dictionary with the data under kSecValueData (both); for match limit
    // all, an array of those. With no return key set, only the status tells whether one exists.
    [[nodiscard]] static int copyMatching(const fnd::Value& query, fnd::Value* result = nullptr);
    // Changes every matching item; return and match-limit keys of the query are ignored.
    [[nodiscard]] static int update(const fnd::Value& query, const fnd::Value& attributesToUpdate);
    // Deletes every matching item.
    [[nodiscard]] static int remove(const fnd::Value& query);

    // Test hooks: the operation answers `status` (without touching the store) until cleared with 0.
    static void injectFailure(Operation operation, int status);
    static void clearInjectedFailures();
    // The store file.
    static std::string storePath();
};

}  // namespace dev

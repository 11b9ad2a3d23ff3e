/*
 * Answers each question afresh from the device, the keychain or the user defaults and caches
 * nothing here between calls. The three keychain operations start from one search dictionary and
 * adapt their own copy of it, so they address the same item. The data meter decision joins the
 * stored account type with the system version, the device idiom and the machine name. Failures
 * that are recorded here pass through addErrorToLog, while the caller gets an absent value, a
 * default answer or a status code.
 */
#include "app/Support.h"

#include "app/ErrorLog.h"
#include "datameter/QRLDataMeterUsageCache.h"
#include "platform/device/Device.h"
#include "platform/device/Keychain.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace {

constexpr const char* kSourceServerKey = "source_server";
constexpr std::size_t kSubscriberNumberLength = 10;
constexpr std::size_t kCombinedTokenLength = 82;

// Decides where the account type lives. Reading and storing must both ask it, or one would look
// where the other did not write.
bool hasNamedSuites() { return dev::Device::capabilities().namedSuites; }

void logKeychainFailure(const std::string& message, int status) {
    Support::addErrorToLog(message, fnd::format("%i", status), "keychain");
}

}  // namespace

// ---- Device facts ----

bool Support::isOnIPad() { return dev::Device::userInterfaceIdiom() == dev::UserInterfaceIdiom::Pad; }

// Counting an unnamed machine as an iPod makes deviceIsSupportedByDataMeter refuse it, since
// is3GDevice answers false in that case.
bool Support::isOnIPod() {
    auto name = getMachineName();
    return !name || fnd::text::contains(fnd::text::lowercase(*name), "ipod");
}

bool Support::is3GDevice() {
    auto name = getMachineName();
    if (!name) return false;
    // The letters before the first digit name the family, and each family has its own threshold.
    // "iPhone4,1" lies below "iPhone5,1" and gives true; "iPad2,5" is not below its limit and
    // gives false. The comparison has to be numeric, because plain text order would put
    // "iPhone10,3" before "iPhone5,1".
    auto digit = std::find_if(name->begin(), name->end(), [](unsigned char c) { return std::isdigit(c); });
    if (digit == name->end()) return false;
    std::string prefix(name->begin(), digit);
    if (prefix == "iPhone") return fnd::text::numericCompare(*name, "iPhone5,1") < 0;
    if (prefix == "iPad") return fnd::text::numericCompare(*name, "iPad2,5") < 0;
    return false;
}

std::optional<std::string> Support::getMachineName() {
    auto name = dev::Device::modelIdentifier();
    if (!name) addErrorToLog(ERROR_LOG_MESSAGE("Failed to get system identification"), "0", "general");
    return name;
}

std::optional<std::string> Support::getCarrierName() { return dev::Device::carrierName(); }

bool Support::isNetworkAvailable() {
    auto wifi = net::Reachability::reachabilityForLocalWiFi();
    wifi->startNotifier();
    // Only Wi-Fi counts: every other status, a cellular connection included, gives false.
    return wifi->currentReachabilityStatus() == net::NetworkStatus::reachableViaWiFi;
}

std::string Support::getCacheVersion() {
    fnd::Value version = fnd::UserDefaults::standard().stringForKey("version");
    return version.isString() ? version.str() : "-1";
}

std::string Support::getApplicationDocumentsDirectory() { return fnd::Home::documents(); }

std::string Support::getFormattedDateAndTime() {
    fnd::DateFormatter formatter;
    formatter.setDateStyle(fnd::DateStyle::Short);
    formatter.setTimeStyle(fnd::DateStyle::Full);
    return formatter.stringFromDate(fnd::secondsSince1970());
}

// ---- Keychain item ----

fnd::Value Support::getKeychainSearchDictionary() {
    return fnd::Value::dictionary({{dev::kSecClass, dev::kSecClassGenericPassword},
                                   {dev::kSecReturnAttributes, true},
                                   {dev::kSecAttrService, kKeychainService},
                                   {dev::kSecMatchLimit, dev::kSecMatchLimitOne}});
}

fnd::Value Support::getStoreInfoFromKeychain() {
    fnd::Value query = getKeychainSearchDictionary();
    // The shared query asks for attributes only. With the data requested as well, the result is a
    // dictionary holding the archive under kSecValueData; a bare data result is accepted below
    // too.
    query.set(dev::kSecReturnData, true);
    fnd::Value result;
    int status = dev::Keychain::copyMatching(query, &result);
    // A missing item is an ordinary outcome, so it is told apart from real failures and not
    // logged.
    if (status == dev::kKeychainItemNotFound) return {};
    if (status != dev::kKeychainSuccess) {
        logKeychainFailure(ERROR_LOG_MESSAGE("Failed to get keychain data"), status);
        return {};
    }
    fnd::Value data = result.isDictionary() ? result[dev::kSecValueData] : result;
    if (data.bytes().empty()) return {};
    fnd::Value storeInfo = fnd::archive::unarchiveObjectWithData(data.bytes(), kStoreInfoKey);
    return storeInfo.isDictionary() ? storeInfo : fnd::Value();
}

int Support::storeStoreInfoInKeychain(const fnd::Value& storeInfo) {
    fnd::Bytes archive = fnd::archive::archivedDataWithRootObject(kStoreInfoKey, storeInfo);
    fnd::Value found;
    // The search decides between adding and updating, because the keychain refuses to add an item
    // that already exists. Any other search status skips both, is logged and is returned.
    int status = dev::Keychain::copyMatching(getKeychainSearchDictionary(), &found);
    if (status == dev::kKeychainItemNotFound) {
        // This accessibility class makes the item readable only while the device is unlocked and
        // keeps it from moving to another device. The update below sets the same class, so both
        // paths leave equal protection.
        fnd::Value item = fnd::Value::dictionary({{dev::kSecClass, dev::kSecClassGenericPassword},
                                                  {dev::kSecAttrService, kKeychainService},
                                                  {dev::kSecValueData, fnd::Value::data(archive)},
                                                  {dev::kSecAttrAccessible, dev::kSecAttrAccessibleWhenUnlockedThisDeviceOnly}});
        status = dev::Keychain::add(item);
        if (status != dev::kKeychainSuccess) logKeychainFailure(ERROR_LOG_MESSAGE("Failed to add to keychain."), status);
    } else if (status == dev::kKeychainSuccess) {
        // The attributes found by the search serve as the query for the update. The class is set
        // again because the query needs it whether or not the result carried it.
        fnd::Value query = found.isDictionary() ? found.mutableCopy() : fnd::Value::dictionary();
        query.set(dev::kSecClass, dev::kSecClassGenericPassword);
        fnd::Value changes = fnd::Value::dictionary({{dev::kSecAttrService, kKeychainService},
                                                     {dev::kSecValueData, fnd::Value::data(archive)},
                                                     {dev::kSecAttrAccessible, dev::kSecAttrAccessibleWhenUnlockedThisDeviceOnly}});
        status = dev::Keychain::update(query, changes);
        if (status != dev::kKeychainSuccess) logKeychainFailure(ERROR_LOG_MESSAGE("Failed to update keychain."), status);
    } else {
        logKeychainFailure(ERROR_LOG_MESSAGE("Failed to get keychain data"), status);
    }
    return status;
}

int Support::deleteStoreInfoFromKeychain() {
    fnd::Value query = getKeychainSearchDictionary();
    int status = dev::Keychain::copyMatching(query);
    // Without a match there is nothing to delete, and the search status goes back to the caller
    // without a log entry.
    if (status != dev::kKeychainSuccess) return status;
    // These two keys shape the result of a search. The delete query keeps just the class and the
    // service, which pick out the item.
    query.remove(dev::kSecReturnAttributes);
    query.remove(dev::kSecMatchLimit);
    status = dev::Keychain::remove(query);
    if (status != dev::kKeychainSuccess) logKeychainFailure(ERROR_LOG_MESSAGE("Failed to delete from keychain"), status);
    return status;
}

// ---- Sign-on token ----

std::optional<std::string> Support::getSSOToken(std::optional<std::string>* mdn) {
    // Cleared first, so that every early return leaves the caller without a stale number.
    if (mdn) mdn->reset();
    if (!dev::Device::capabilities().subscriberClasses) return std::nullopt;
    auto token = dev::Device::carrierToken();
    if (!token) return std::nullopt;
    std::string text(token->begin(), token->end());
    if (!fnd::text::isValidUtf8(text)) return std::nullopt;
    // The length is counted in UTF-16 units, not bytes. At 82 units, 0 to 9 go to mdn and 10 to 81
    // are returned; a text of 81 or 83 comes back whole and leaves mdn empty. A null mdn is
    // allowed, and the number is then dropped.
    if (fnd::text::utf16Length(text) != kCombinedTokenLength) return text;
    if (mdn) *mdn = fnd::text::utf16Substring(text, 0, kSubscriberNumberLength);
    return fnd::text::utf16Substring(text, kSubscriberNumberLength, kCombinedTokenLength - kSubscriberNumberLength);
}

// ---- Parameter texts ----

std::string Support::parameterStringFromDictionary(const fnd::Value& dictionary) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& [key, value] : dictionary.entries()) fields.emplace_back(key, value.description());
    return fnd::url::formEncode(fields);
}

fnd::Value Support::dictionaryFromQueryString(std::string_view query) {
    // Keys and values as the query holds them: the callers decode what they need decoded.
    fnd::Value result = fnd::Value::dictionary();
    // For "a=1&b&a=2=3" the piece "b" is skipped and the second "a" replaces the first, leaving
    // one pair, "a" with "2=3".
    for (const std::string& piece : fnd::text::split(query, "&")) {
        const std::size_t equals = piece.find('=');
        if (equals == std::string::npos) continue;
        result.set(piece.substr(0, equals), piece.substr(equals + 1));
    }
    return result.count() ? result : fnd::Value();
}

// ---- Data meter ----

bool Support::deviceIsSupportedByDataMeter() {
    // Numeric comparison places "10.0" after "8.0", which text order would not. The order of the
    // tests also limits logging: an old system never asks for the machine name, and an unnamed
    // machine stops at isOnIPod, so the failure is logged once, not twice.
    return fnd::text::numericCompare(dev::Device::systemVersion(), "8.0") >= 0 && !isOnIPad() && !isOnIPod() &&
           !is3GDevice();
}

bool Support::isDataMeterCapableDevice() {
    auto source = getSourceServer();
    // The account type is compared without regard to case. When none is stored, the device alone
    // decides.
    if (source && fnd::text::caseInsensitiveEquals(*source, "PrePay")) return false;
    return deviceIsSupportedByDataMeter();
}

std::optional<std::string> Support::hashStringWithSHA256(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // The 32 digest bytes become 44 Base64 characters. An empty text is still hashed; only an
    // absent one gives none.
    return fnd::crypto::base64Encode(fnd::crypto::sha256(*text));
}

std::optional<std::string> Support::getSourceServer() {
    auto& defaults = fnd::UserDefaults::standard();
    fnd::Value standard = defaults.stringForKey(kSourceServerKey);
    if (!hasNamedSuites()) return standard.isString() ? std::optional<std::string>(standard.str()) : std::nullopt;
    QRLDataMeterUsageCache cache;
    // The suite's value wins over the one in the standard defaults. Only when the suite has none
    // is the standard value used and copied across, so this read can also write.
    if (auto source = cache.sourceServer()) return source;
    if (!standard.isString()) return std::nullopt;
    // An account type stored before the suite existed moves into it.
    cache.setSourceServer(standard.str());
    return standard.str();
}

void Support::storeSourceServer(const std::optional<std::string>& sourceServer) {
    if (hasNamedSuites()) {
        QRLDataMeterUsageCache().setSourceServer(sourceServer);
        return;
    }
    auto& defaults = fnd::UserDefaults::standard();
    // Without suites, an absent and an empty account type are treated alike: the key is removed,
    // so a later read finds none.
    if (sourceServer && !sourceServer->empty()) defaults.setObject(kSourceServerKey, *sourceServer);
    else defaults.removeObjectForKey(kSourceServerKey);
    defaults.synchronize();
}

void Support::addErrorToLog(const fnd::Value& message, const fnd::Value& errorCode, const fnd::Value& errorType) {
    ErrorLog::add(message, errorCode, errorType);
}

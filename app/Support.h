// Device facts, the carrier's sign-on token, the keychain item with the web application's account
// hints, the account type, parameter texts and fingerprints: class operations without state.
//
// Safe from any thread: the web client gathers its launch parameters on a background queue and
// the data meter writes the error log from its own queue.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

class Support {
public:
    Support() = delete;

    // Keychain item: generic password of this service; its data is a keyed archive whose root
    // object, under kStoreInfoKey, is the web application's "Store_Info" dictionary.
    static constexpr const char* kKeychainService = "jtk uhm";
    static constexpr const char* kStoreInfoKey = "Store_Info";

    static bool isOnIPad();
    // YES when the machine name is unavailable.
    static bool isOnIPod();
    static bool is3GDevice();
    // The machine identifier ("iPhone7,2"); none, and an error-log entry, when the system cannot
    // identify itself.
    static std::optional<std::string> getMachineName();
    static std::optional<std::string> getCarrierName();
    // The device is on Wi-Fi.
    static bool isNetworkAvailable();
    // User-defaults "version", or "-1".
    static std::string getCacheVersion();
    static std::string getApplicationDocumentsDirectory();
    // Now, in the short date style and the full time style of the current locale.
    static std::string getFormattedDateAndTime();

    // A new query for the keychain item: class, service, return attributes, match limit one.
    static fnd::Value getKeychainSearchDictionary();
    // The keychain item's account hints ("u", "h", "m"), or absent when there is no item or it
    // holds no dictionary. A failure other than not-found goes to the error log.
    static fnd::Value getStoreInfoFromKeychain();
    // Adds the item, or updates the one there; a failure goes to the error log. Returns the
    // keychain status of the last call made.
    static int storeStoreInfoInKeychain(const fnd::Value& storeInfo);
    // Deletes the item when there is one; a failure goes to the error log. Returns the status of
    // the delete, or of the search when nothing was found.
    static int deleteStoreInfoFromKeychain();

    // The carrier's single-sign-on token. A token text of exactly 82 characters carries the
    // subscriber number in its first 10, given back through `mdn`; the other 72 are the token.
    // None when the platform offers no subscriber token.
    static std::optional<std::string> getSSOToken(std::optional<std::string>* mdn);

    // "k=v&k2=v2" in the dictionary's order. Keys and values are form-encoded, so a value holding
    // "&", "=", "+" or "%" arrives intact and cannot add fields.
    static std::string parameterStringFromDictionary(const fnd::Value& dictionary);
    // The pairs of a query text, split at "&" and at each piece's first "=", nothing decoded;
    // pieces without "=" are skipped, a later key replaces an earlier one. Absent when no pair is
    // found.
    static fnd::Value dictionaryFromQueryString(std::string_view query);

    // System 8.0 or later, and not a tablet, an iPod or a 3G device.
    static bool deviceIsSupportedByDataMeter();
    // NO for a prepaid account; otherwise whether the device supports the data meter.
    static bool isDataMeterCapableDevice();

    // SHA-256 of the UTF-8 bytes, in Base64 without line breaks; none for none.
    static std::optional<std::string> hashStringWithSHA256(const std::optional<std::string>& text);

    // The account type ("PrePay" for a prepaid account), kept in the data meter's app-group suite
    // where named suites exist, else under the standard user-defaults key "source_server".
    static std::optional<std::string> getSourceServer();
    static void storeSourceServer(const std::optional<std::string>& sourceServer);

    // Appends one entry to the error log (see ErrorLog.h).
    static void addErrorToLog(const fnd::Value& message, const fnd::Value& errorCode, const fnd::Value& errorType);
};

// The keychain item read at every launch: any bytes as the item's data (the archive of the web
// application's account hints), or any text as the keychain's store file. The hints read are a
// dictionary or nothing; stored again they read back the same; a store file that does not read is
// logged, left as it is, and gives no hints.
#include "fuzz/FuzzSupport.h"

#include "app/ErrorLog.h"
#include "app/Support.h"

#include "platform/device/Keychain.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <string>

namespace {

// Compared in the stored form, where a NaN equals itself.
std::string stored(const fnd::Value& value) {
    std::string out;
    fuzz::require(fnd::plist::encode(value, out), "the hints are a property list");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The keychain, the error log and the defaults its failures may write are all an input writes.
    fuzz::removeFiles({dev::Keychain::storePath(), ErrorLog::filePath(), fnd::UserDefaults::standard().filePath()});

    fuzz::Input in(data, size);
    const bool asStoreFile = in.byte() & 1;
    const std::string_view rest = in.rest();
    const std::string path = dev::Keychain::storePath();
    if (asStoreFile) {
        fuzz::require(fnd::files::createDirectories(path.substr(0, path.rfind('/'))) &&
                          fnd::files::writeAtomically(path, rest),
                      "the store file can be written");
    } else {
        const fnd::Value item = fnd::Value::dictionary(
            {{dev::kSecClass, dev::kSecClassGenericPassword},
             {dev::kSecAttrService, Support::kKeychainService},
             {dev::kSecValueData, fnd::Value::data(fnd::Bytes(rest.begin(), rest.end()))},
             {dev::kSecAttrAccessible, dev::kSecAttrAccessibleWhenUnlockedThisDeviceOnly}});
        fuzz::require(dev::Keychain::add(item) == dev::kKeychainSuccess, "the item can be added");
    }

    const fnd::Value hints = Support::getStoreInfoFromKeychain();
    fuzz::require(hints.isAbsent() || hints.isDictionary(), "the hints are a dictionary or nothing");
    if (asStoreFile) {
        std::string after;
        fuzz::require(fnd::files::readText(path, after) && after == rest, "reading leaves the store file as it is");
        fnd::Value found;
        const int status = dev::Keychain::copyMatching(Support::getKeychainSearchDictionary(), &found);
        if (status != dev::kKeychainSuccess && status != dev::kKeychainItemNotFound) {
            fuzz::require(hints.isAbsent(), "an unreadable store gives no hints");
            fuzz::require(fnd::files::exists(ErrorLog::filePath()), "an unreadable store is logged");
        }
        return 0;
    }
    fuzz::require(!fnd::files::exists(ErrorLog::filePath()), "a readable item logs nothing");
    if (hints.isAbsent()) return 0;

    (void)Support::parameterStringFromDictionary(hints);
    const std::string held = stored(hints);
    fuzz::require(Support::storeStoreInfoInKeychain(hints) == dev::kKeychainSuccess, "the hints can be stored again");
    fuzz::require(stored(Support::getStoreInfoFromKeychain()) == held, "stored again, the hints read back the same");
    return 0;
}

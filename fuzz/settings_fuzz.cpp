// The runnable application's settings file: any text. A file that reads gives only roots that
// are https, or http to a loopback host, each ending in "/" and checked again to itself, and
// applied they are the roots the application uses; a file that does not read names its line.
#include "fuzz/FuzzSupport.h"

#include "tools/Settings.h"

#include "app/BuildSettings.h"
#include "datameter/GatewayRequest.h"
#include "services/InStoreGlobals.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

#include <string>

namespace {

std::string gPath;
tool::ServerRoots gResting;

tool::ServerRoots applied() { return {accountServerRoot(), kInStoreServerRoot.get(), dataMeterGatewayRoot()}; }

// Back to the roots at start, empty ones included.
void restoreRoots() {
    setAccountServerRoot(gResting.account);
    kInStoreServerRoot.set(gResting.instore);
    setDataMeterGatewayRoot(gResting.gateway);
}

void requireSafeRoot(const std::string& root) {
    if (root.empty()) return;
    fuzz::require(fnd::text::hasSuffix(root, "/"), "a root ends in /");
    auto url = fnd::Url::parse(root);
    fuzz::require(url.has_value(), "a root is a URL");
    const std::string scheme = fnd::text::lowercase(url->scheme());
    fuzz::require(scheme == "https" || (scheme == "http" && url->isLoopbackHost()),
                  "a root is https, or http to a loopback host");
    std::string why;
    fuzz::require(tool::checkedRoot(root, why) == root, "a root checks again to itself");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    gPath = fuzz::home() + "/settings";
    gResting = applied();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    restoreRoots();
    fuzz::require(fnd::files::writeAtomically(gPath, std::string_view(reinterpret_cast<const char*>(data), size)),
                  "the settings file can be written");
    tool::ServerRoots roots;
    std::string error;
    if (!tool::readSettingsFile(gPath, roots, error)) {
        fuzz::require(fnd::text::hasPrefix(error, gPath + ":"), "a bad settings file names its line");
        return 0;
    }
    fuzz::require(error.empty(), "a settings file that reads gives no error");
    for (const std::string* root : {&roots.account, &roots.instore, &roots.gateway}) requireSafeRoot(*root);
    tool::applyServerRoots(roots);
    const tool::ServerRoots now = applied();
    fuzz::require(now.account == (roots.account.empty() ? gResting.account : roots.account) &&
                      now.instore == (roots.instore.empty() ? gResting.instore : roots.instore) &&
                      now.gateway == (roots.gateway.empty() ? gResting.gateway : roots.gateway),
                  "the roots read are the roots used");
    return 0;
}

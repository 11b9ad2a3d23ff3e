/*
 * Turns server roots written as text into checked URLs and hands them to the application.
 * readSettingsFile passes each value through checkedRoot, so the roots it stores have an accepted
 * scheme, a host and a closing slash. applyServerRoots then sets the non-empty ones and leaves the
 * others as they were.
 */
#include "tools/Settings.h"

#include "app/BuildSettings.h"
#include "datameter/GatewayRequest.h"
#include "services/InStoreGlobals.h"

#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"

#include <fstream>

namespace tool {

std::optional<std::string> checkedRoot(const std::string& text, std::string& error) {
    auto url = fnd::Url::parse(text);
    if (!url || url->host().empty()) {
        error = "not a URL: " + text;
        return std::nullopt;
    }
    // Lowercased first, so "HTTPS" is accepted like "https".
    std::string scheme = fnd::text::lowercase(url->scheme());
    if (scheme != "https" && !(scheme == "http" && url->isLoopbackHost())) {
        error = "a server root must be https, or http to a loopback host: " + text;
        return std::nullopt;
    }
    std::string root = url->absoluteString();
    if (root.back() != '/') root += '/';
    return root;
}

// Roots are stored line by line, so a failure leaves those of earlier lines in place. A repeated
// key takes its last value, and a key not in the file keeps what the caller had.
bool readSettingsFile(const std::string& path, ServerRoots& roots, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the settings file " + path;
        return false;
    }
    std::string line;
    // Skipped lines are counted too, so the number in an error matches the file.
    for (int number = 1; std::getline(in, line); ++number) {
        std::string trimmed = fnd::text::trimWhitespace(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        // Only the first "=" separates, so a value may contain more of them.
        std::size_t eq = trimmed.find('=');
        std::string where = path + ":" + std::to_string(number) + ": ";
        if (eq == std::string::npos) {
            error = where + "expected \"key = value\"";
            return false;
        }
        std::string key = fnd::text::trimWhitespace(trimmed.substr(0, eq));
        std::string value = fnd::text::trimWhitespace(trimmed.substr(eq + 1));
        std::string* slot = key == "account" ? &roots.account
                          : key == "instore" ? &roots.instore
                          : key == "gateway" ? &roots.gateway
                                             : nullptr;
        if (!slot) {
            error = where + "unknown key \"" + key + "\" (account, instore or gateway)";
            return false;
        }
        std::string why;
        auto root = checkedRoot(value, why);
        if (!root) {
            error = where + why;
            return false;
        }
        *slot = *root;
    }
    return true;
}

void applyServerRoots(const ServerRoots& roots) {
    if (!roots.account.empty()) setAccountServerRoot(roots.account);
    if (!roots.instore.empty()) kInStoreServerRoot.set(roots.instore);
    if (!roots.gateway.empty()) setDataMeterGatewayRoot(roots.gateway);
}

}  // namespace tool

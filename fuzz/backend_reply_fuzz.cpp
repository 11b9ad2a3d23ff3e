// Backend replies: arbitrary bytes, with any content type and "Set-Cookie" fields, handed to the
// reply parser as the answer to each command. At most one notification follows, named by the
// tables; the session cookie it keeps always makes a clean "Cookie" header for the next request.
#include "fuzz/FuzzSupport.h"

#include "services/BackendCommands.h"
#include "services/InStoreGlobals.h"
#include "services/Utils.h"
#include "services/WebServiceManager.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPRequestOperation.h"

#include <array>
#include <string>
#include <vector>

namespace {

// The commands this client sends, as the reply parser gets their names.
constexpr std::array<const char*, 12> kCommands{
    "onEntry",  "onExit",     "getHelp",   "exploreZone", "getOptProductDetailsPageInfo", "getStoredCreditCards",
    "processPayment", "getMtnList", "getDWItems", "checkOut", "sendEmail", "compareDevices"};
constexpr std::array<const char*, 8> kContentTypes{
    "application/json",        "application/json; charset=utf-8", "text/html",
    "text/plain; charset=iso-8859-1", "application/json; charset=utf-16", "application/json; charset=no-such-set",
    "text/json; charset=windows-1252", nullptr};
constexpr const char* kCommandURL = "https://instore.example.com/geofencing/instore/doAction/";

std::vector<fnd::Notification> gPosted;
fnd::ObserverTokenRef gObserver;

// Process-wide values the parser reads or writes, back to how a launch leaves them.
void resetProcessValues() {
    gPosted.clear();
    gInStoreSessionCookie.set("");
    Utils::sharedUtilsManager().setSessionId(std::nullopt);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    kInStoreServerRoot.set("https://instore.example.com/");
    gObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        "", [](const fnd::Notification& n) { gPosted.push_back(n); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    resetProcessValues();
    fuzz::Input in(data, size);
    const std::string cmd = kCommands[in.choice(kCommands.size())];
    const std::uint8_t flags = in.byte();
    const char* contentType = kContentTypes[in.choice(kContentTypes.size())];
    const bool bannerLookup = flags & 1;
    std::vector<std::string> lines;
    if (contentType) lines.push_back(std::string("Content-Type: ") + contentType);
    // Up to two "Set-Cookie" fields, each one line of the input (a bare CR may be in it).
    const int cookieFields = (flags >> 1) % 3;
    for (int i = 0; i < cookieFields; ++i) lines.push_back("Set-Cookie: " + std::string(in.line()));
    std::string_view body = in.rest();

    auto response = std::make_shared<net::HTTPURLResponse>(kCommandURL, 200, lines);
    auto operation = net::HTTPRequestOperation::finishedWithResponse(net::URLRequest(kCommandURL), response,
                                                                     fnd::Bytes(body.begin(), body.end()));
    const fnd::Value beaconTypes = fnd::Value::array({"3", "7"});
    const fnd::Value token = (flags & 8) ? fnd::Value("token-1") : fnd::Value();
    auto& manager = WebServiceManager::sharedWebServiceManager();
    manager.parseResponseObject({}, operation, cmd, beaconTypes, token, bannerLookup);

    fuzz::require(gPosted.size() <= 1, "a reply is announced at most once");
    for (const fnd::Notification& n : gPosted) {
        fuzz::require(fnd::text::hasPrefix(n.name, "NOTIFICATION_") &&
                          (fnd::text::hasSuffix(n.name, "_SUCCESS") || fnd::text::hasSuffix(n.name, "_FAIL")),
                      "the notification is one of the tables'");
        fuzz::require(n.userInfo["requestToken"] == token, "the token comes back as it was given");
        (void)n.object.description();
    }
    if (cmd == "onExit" && fnd::json::parse(body)["response"]["cmd"].isAbsent())
        fuzz::require(gPosted.empty(), "the exit report's reply is announced to nobody");

    // The kept session goes out as exactly the "Cookie" header of the next command.
    const std::string cookie = gInStoreSessionCookie.get();
    fuzz::require(net::isSafeHeaderField("Cookie", cookie), "the kept session cookie is a clean header value");
    net::URLRequest next = manager.initializeHttpClient(fnd::Bytes{'{', '}'}, kCommandURL, 60);
    fuzz::require(next.allHTTPHeaderFields().contains("Cookie") && next.valueForHTTPHeaderField("Cookie") == cookie,
                  "the next command carries the kept cookie");
    return 0;
}

// URLs opened in the started application: deep links ("openjtk", any case) and sign-on callbacks
// ("oidc") with any query, from any application, on a running application or before its first
// load. A deep link never changes a launch value the client gathers itself; a sign-on callback
// ends with its busy overlay gone and opens nothing but its own callback.
#include "fuzz/FuzzApplication.h"

#include "app/MainWebviewViewController.h"
#include "app/MyOrvaneHybridClientAppDelegate.h"
#include "app/Support.h"

#include "platform/device/Application.h"
#include "platform/foundation/Url.h"

#include <array>
#include <map>
#include <string>

namespace {

constexpr std::array<const char*, 5> kPrefixes{"openjtk://?", "OpenJTK://deeplink?", "oidc://signon?", "oidc:", ""};

std::map<std::string, std::string> fieldsOf(const std::string& postData) {
    std::map<std::string, std::string> fields;
    for (auto& [key, value] : fnd::url::formDecode(postData)) fields.emplace(key, value);
    return fields;
}

std::map<std::string, std::string> gResting;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    gResting = fieldsOf(fuzz::StartedApplication::shared().restingPostData());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::StartedApplication& app = fuzz::StartedApplication::shared();
    (void)app.reset();
    auto delegate = app.delegate();
    auto client = app.client();

    fuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    const std::string prefix = kPrefixes[flags % kPrefixes.size()];
    // Before the first load the link starts it; on a running application it may restart it.
    delegate->initialLoad = flags & 8;
    const std::string source(in.line());
    const std::string url = prefix + std::string(in.rest());

    dev::Application& phone = dev::Application::sharedApplication();
    (void)phone.openURLFromApplication(url, source);
    // The launch values as they stand once the link has been taken, before a restart uses them.
    const std::map<std::string, std::string> fields = fieldsOf(client->getPostData());
    app.settle();

    for (const auto& [key, value] : gResting) {
        auto sent = fields.find(key);
        fuzz::require(sent != fields.end() && sent->second == value, "a link never replaces a gathered launch value");
    }
    fuzz::require(delegate->requestCount == 0 && !delegate->mobileSSOLoadingScreen && !delegate->mobileSSOLoadDisplaying,
                  "a sign-on ends with its overlay gone");
    const std::vector<std::string> opened = phone.openedURLs();
    // A callback may itself be a sign-on callback, which opens its own in turn.
    if (!opened.empty()) {
        auto parsed = fnd::Url::parse(url);
        fnd::Value query = Support::dictionaryFromQueryString(parsed ? parsed->query().value_or("") : "");
        auto callback = MyOrvaneHybridClientAppDelegate::signOnCallbackURL(query);
        fuzz::require(callback && opened.front() == callback->absoluteString(), "only the callback given opens");
    }
    return 0;
}

// The account web server: the two start pages that take the launch POST, the keep-alive resource
// and the alias registration. Start pages answer the account web application's start page
// (startPage), keep-alive "OK", alias registration 200 with an empty body, until scripted with the
// LoopbackServer calls.
#pragma once

#include "tests/support/LoopbackServer.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

class AccountWebServer : public LoopbackServer {
public:
    static constexpr const char* kPostpayStart = "/hybridClient/index.html";
    static constexpr const char* kPrepayStart = "/prepayhybrid/myaccprepaid";
    static constexpr const char* kKeepAlive = "/hybridClient/resource/keep-alive";
    static constexpr const char* kRegisterAlias = "/hybridClient/jtk/registerAlias";

    // What the start page hands over at system initialisation: the system flags that switch store
    // beacons on, the splash messages, the data-meter poll times and the account's server.
    static constexpr const char* kSystemInit = R"({
  "systemFlagsVO": {"geofencingEnabled": "Y", "dmShortPollTime": "900", "dmLongPollTime": "3600",
                    "dmWidgetRemovalTime": "1209600"},
  "SplashMessages": ["Welcome to MyOrvane"],
  "source_server": "PostPay"
})";

    explicit AccountWebServer(Transport transport = Transport::Plain);

    // A start page that behaves as the account web application's: once loaded, and once the client
    // has defined executeTask in it, its script reports the page ready (task 10011), then the
    // system initialisation (task 10020 with `systemInit`, a JSON object). It defines onPause(),
    // onResume(ms) and U.geofencingOptin(status) and shows what each last said in its text. Until
    // its own tasks have gone, its `startupTasksPending` is true: a task asked for meanwhile by
    // another location change would replace one of them, or be replaced.
    // `title` and `bodyHTML` are HTML as they stand.
    static std::string startPage(const std::string& title, const std::string& bodyHTML,
                                 const std::string& systemInit = kSystemInit);

    // The launch POSTs to either start page, in the order received.
    std::vector<RecordedRequest> launches() const;

    // A form body as pairs in their order: split at "&", each piece at its first "="; with
    // `percentDecode`, "%XX" and "+" are decoded as in an HTML form.
    static std::vector<std::pair<std::string, std::string>> formFields(std::string_view body,
                                                                       bool percentDecode = false);
    // The value of the first field named `key`; "" when there is none.
    static std::string formValue(std::string_view body, std::string_view key, bool percentDecode = false);
};

}  // namespace testsupport

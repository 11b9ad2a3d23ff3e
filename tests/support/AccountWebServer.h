// The account web server: the two start pages that take the launch POST, the keep-alive resource
// and the alias registration. Start pages answer a small HTML page, keep-alive "OK", alias
// registration 200 with an empty body, until scripted with the LoopbackServer calls.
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

    explicit AccountWebServer(Transport transport = Transport::Plain);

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

// The browser's protocol pipe: any bytes as what the browser writes, in reads split anywhere,
// taken by the reader as it takes the pipe. Each whole message is one NUL-ended JSON text; the
// events of a session reach that session's handler on the main thread, in the order they came,
// and nothing else does: a session without a handler hears nothing, and answers to calls nobody
// made are dropped.
#include "fuzz/FuzzSupport.h"

#include "platform/web/Browser.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::array<const char*, 2> kSessions{"S1", ""};

// What each session's handler heard, in order.
std::vector<std::pair<std::string, std::string>> gHeard;

// The events the bytes hold for the sessions with handlers, as the reader must deliver them.
std::vector<std::pair<std::string, std::string>> expectedEvents(const std::string& bytes) {
    std::vector<std::pair<std::string, std::string>> events;
    std::size_t start = 0, end;
    while ((end = bytes.find('\0', start)) != std::string::npos) {
        const fnd::Value message = fnd::json::parse(std::string_view(bytes).substr(start, end - start));
        start = end + 1;
        if (!message.isDictionary() || message["id"].isNumber() || !message["method"].isString()) continue;
        std::string session = message["sessionId"].str();
        if (session.empty()) session = message["params"]["sessionId"].str();
        if (std::find(kSessions.begin(), kSessions.end(), session) == kSessions.end()) continue;
        events.emplace_back(session, message["method"].str());
    }
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    for (const char* session : kSessions)
        web::Browser::shared().setSessionHandler(session, [session](const std::string& method, const fnd::Value& params) {
            (void)fnd::json::write(params);
            gHeard.emplace_back(session, method);
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gHeard.clear();
    fuzz::Input in(data, size);
    // The reads end where the pipe happened to split: every `step` bytes.
    const std::size_t step = in.byte() % 64 + 1;
    const std::string bytes(in.rest());
    std::vector<std::string> reads;
    for (std::size_t at = 0; at < bytes.size(); at += step) reads.push_back(bytes.substr(at, step));

    fuzz::require(web::Browser::shared().readForTesting(reads), "no message is past the size limit");
    fuzz::require(gHeard.empty(), "events reach their handlers on the main loop, not on the reader");
    fnd::RunLoop::main().runPending();
    fuzz::require(gHeard == expectedEvents(bytes), "each session hears its own events, in order");
    return 0;
}

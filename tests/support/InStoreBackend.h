// The in-store backend: one command endpoint, POST "/geofencing/instore/doAction/", taking the
// JSON envelope {"request": {"cmd": ...}} and answering per command.
//
// A command answers with its next queued reply, else its standing reply, else the plain success
// {"response": {"cmd": <cmd>, "statuscode": "200"}}. A body that is not an envelope with a text
// "cmd" gets 400.
#pragma once

#include "tests/support/LoopbackServer.h"

#include "platform/foundation/Value.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class InStoreBackend : public LoopbackServer {
public:
    static constexpr const char* kPath = "/geofencing/instore/doAction/";

    explicit InStoreBackend(Transport transport = Transport::Plain);
    ~InStoreBackend() override;

    // Standing reply: status 200, the JSON text, one "Set-Cookie" header per entry of `setCookies`.
    void reply(const std::string& cmd, std::string jsonText, std::vector<std::string> setCookies = {});
    void reply(const std::string& cmd, Reply reply);
    void replyStatus(const std::string& cmd, int status);
    void enqueue(const std::string& cmd, Reply reply);

    using LoopbackServer::requests;
    // The requests whose envelope names `cmd`, in the order received.
    std::vector<RecordedRequest> requests(const std::string& cmd) const;
    // The command object ("request") of the latest request for `cmd`; absent when there was none.
    fnd::Value lastCommand(const std::string& cmd) const;
    // The "cmd" of a request's envelope; "" when the body is not one.
    static std::string commandOf(const RecordedRequest& request);

private:
    struct Script {
        std::vector<Reply> queue;
        bool hasStanding = false;
        Reply standing;
    };
    Reply answer(const RecordedRequest& request);

    mutable std::mutex scriptMutex_;
    std::map<std::string, Script> scripts_;
};

}  // namespace testsupport

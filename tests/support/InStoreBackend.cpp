/*
 * Plays a backend whose commands all arrive as POSTs to one path, so the answer is chosen by the
 * command name inside the JSON body. Tests script answers per command, and answer() tries the
 * queued replies first, then the standing one, then a generated success. Scripting and answering
 * share the scripts under one mutex.
 */
#include "tests/support/InStoreBackend.h"

#include "platform/foundation/Json.h"

namespace testsupport {

namespace {

// Expects {"request": {"cmd": "..."}}; without a text `cmd` the result is a null value, which
// commandOf() turns into "".
fnd::Value commandObject(const RecordedRequest& request) {
    fnd::Value command = fnd::json::parse(request.body)["request"];
    return command["cmd"].isString() ? command : fnd::Value();
}

}  // namespace

InStoreBackend::InStoreBackend(Transport transport) : LoopbackServer(transport) {
    handle("POST", kPath, [this](const RecordedRequest& request) { return answer(request); });
}

// The handler captures `this`, so the server has to stop before the scripts and their mutex are
// destroyed.
InStoreBackend::~InStoreBackend() { stop(); }

void InStoreBackend::reply(const std::string& cmd, std::string jsonText, std::vector<std::string> setCookies) {
    Reply r = Reply::json(std::move(jsonText));
    for (std::string& cookie : setCookies) r.setCookie(std::move(cookie));
    reply(cmd, std::move(r));
}

void InStoreBackend::reply(const std::string& cmd, Reply reply) {
    std::lock_guard lock(scriptMutex_);
    Script& script = scripts_[cmd];
    script.standing = std::move(reply);
    // Tells a scripted standing reply from an entry that only enqueue() has created.
    script.hasStanding = true;
}

void InStoreBackend::replyStatus(const std::string& cmd, int status) {
    reply(cmd, Reply::text(status >= 400 ? "backend error" : "", status));
}

// Each queued reply serves one request, in order and ahead of the standing reply.
void InStoreBackend::enqueue(const std::string& cmd, Reply reply) {
    std::lock_guard lock(scriptMutex_);
    scripts_[cmd].queue.push_back(std::move(reply));
}

std::vector<RecordedRequest> InStoreBackend::requests(const std::string& cmd) const {
    std::vector<RecordedRequest> out;
    for (RecordedRequest& r : requests("POST", kPath))
        if (commandOf(r) == cmd) out.push_back(std::move(r));
    return out;
}

// The latest request counts; a null value means that the command never came.
fnd::Value InStoreBackend::lastCommand(const std::string& cmd) const {
    std::vector<RecordedRequest> sent = requests(cmd);
    return sent.empty() ? fnd::Value() : commandObject(sent.back());
}

std::string InStoreBackend::commandOf(const RecordedRequest& request) {
    return commandObject(request)["cmd"].str();
}

Reply InStoreBackend::answer(const RecordedRequest& request) {
    std::string cmd = commandOf(request);
    if (cmd.empty()) return Reply::text("not a command envelope", 400);
    std::lock_guard lock(scriptMutex_);
    auto it = scripts_.find(cmd);
    if (it != scripts_.end()) {
        Script& script = it->second;
        if (!script.queue.empty()) {
            Reply next = std::move(script.queue.front());
            script.queue.erase(script.queue.begin());
            return next;
        }
        // Returned as a copy, so it keeps answering later requests.
        if (script.hasStanding) return script.standing;
    }
    // The default echoes the command name, with the status code as text, not as a number.
    fnd::Value success = fnd::Value::dictionary(
        {{"response", fnd::Value::dictionary({{"cmd", cmd}, {"statuscode", "200"}})}});
    return Reply::json(fnd::json::write(success));
}

}  // namespace testsupport

/*
 * Answers HTTP requests from a table of scripted replies, which the test fills while the server
 * looks them up; one mutex guards both sides.
 */
#include "tests/support/SearchService.h"

namespace testsupport {

SearchService::SearchService(Transport transport) : LoopbackServer(transport) {
    setFallback([this](const RecordedRequest& request) { return answer(request); });
}

// Stops the server while the table and mutex still exist, since the fallback uses them through
// `this` and they are destroyed before the base class.
SearchService::~SearchService() { stop(); }

void SearchService::reply(const std::string& target, Reply reply) {
    std::lock_guard lock(scriptMutex_);
    byTarget_[target] = std::move(reply);
}

void SearchService::setDefault(Reply reply) {
    std::lock_guard lock(scriptMutex_);
    default_ = std::move(reply);
}

Reply SearchService::answer(const RecordedRequest& request) {
    if (request.method != "GET") return Reply::text("search takes GET only", 405);
    std::lock_guard lock(scriptMutex_);
    // The exact target goes first, so a reply for "/find?q=a" wins over one for "/find".
    if (auto it = byTarget_.find(request.target); it != byTarget_.end()) return it->second;
    if (auto it = byTarget_.find(request.path); it != byTarget_.end()) return it->second;
    return default_;
}

}  // namespace testsupport

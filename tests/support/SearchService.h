// The search service: answers GET requests on any path. A reply is scripted for an exact target
// ("/path?query", as sent on the wire) or for a path (any query); anything else gets the default
// reply (404 until set).
#pragma once

#include "tests/support/LoopbackServer.h"

#include <map>
#include <mutex>
#include <string>

namespace testsupport {

class SearchService : public LoopbackServer {
public:
    explicit SearchService(Transport transport = Transport::Plain);
    ~SearchService() override;

    // `target` with a "?" matches that exact target; without one, the path with any query.
    void reply(const std::string& target, Reply reply);
    void setDefault(Reply reply);

private:
    Reply answer(const RecordedRequest& request);

    mutable std::mutex scriptMutex_;
    std::map<std::string, Reply> byTarget_;
    Reply default_ = Reply::text("no search result scripted", 404);
};

}  // namespace testsupport

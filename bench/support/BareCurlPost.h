// The floor of the network benchmarks: libcurl's easy interface posting a body on the calling
// thread, one easy handle reused for every request. By default it keeps its connection; with
// `freshConnection` every request opens a new one, as our network layer does for requests that
// must not be sent twice.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace bench {

class BareCurlPost {
public:
    // `headers` go out as given ("Name: value" lines), besides the ones libcurl adds itself.
    BareCurlPost(std::string url, const std::vector<std::string>& headers, bool freshConnection);
    ~BareCurlPost();
    BareCurlPost(const BareCurlPost&) = delete;
    BareCurlPost& operator=(const BareCurlPost&) = delete;

    // Sends `body` and reads the whole answer; false on a transport failure or a status other
    // than 200. The answer's body is in reply().
    bool post(const std::string& body);
    const std::string& reply() const { return reply_; }

private:
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);

    std::string url_;
    void* easy_ = nullptr;
    void* headers_ = nullptr;
    std::string reply_;
};

}  // namespace bench

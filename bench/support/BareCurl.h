// The floor of the network benchmarks: libcurl's easy interface on the calling thread, one easy
// handle reused for every request. It keeps its connection, or opens a new one for every request
// (as our network layer does for requests that must not be sent twice), optionally closing it
// after the answer (as our layer also does for those).
#pragma once

#include <string>
#include <vector>

namespace bench {

class BareCurl {
public:
    enum class Connection { keptAlive, fresh, freshClosedAfter };

    // `headers` go out with every request as given ("Name: value" lines), besides the ones libcurl
    // adds itself.
    explicit BareCurl(const std::vector<std::string>& headers = {}, Connection connection = Connection::keptAlive);
    ~BareCurl();
    BareCurl(const BareCurl&) = delete;
    BareCurl& operator=(const BareCurl&) = delete;

    // Send and read the whole answer; false on a transport failure or a status other than 200.
    // The answer's body is in body().
    bool post(const std::string& url, const std::string& body);
    bool get(const std::string& url);
    const std::string& body() const { return body_; }

private:
    bool perform(const std::string& url);
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self);

    void* easy_ = nullptr;
    void* headers_ = nullptr;
    std::string body_;
};

}  // namespace bench

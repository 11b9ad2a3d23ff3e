// A second floor of the command round trip: libcurl's multi interface on a thread of its own,
// a new easy handle per request on a fresh connection closed after the answer, the caller waiting
// for the answer on a condition variable. It is the shape of our network layer (one network
// thread, answers handed back to the caller's thread) with nothing else of it.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class BareCurlThread {
public:
    explicit BareCurlThread(const std::vector<std::string>& headers);
    ~BareCurlThread();
    BareCurlThread(const BareCurlThread&) = delete;
    BareCurlThread& operator=(const BareCurlThread&) = delete;

    // Sends on the network thread and waits for the whole answer; false on a transport failure or
    // a status other than 200.
    bool post(const std::string& url, const std::string& body);

private:
    struct Transfer;
    void run();
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* transfer);

    void* multi_ = nullptr;
    void* headers_ = nullptr;
    std::mutex mutex_;
    std::condition_variable done_;
    std::deque<Transfer*> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace bench

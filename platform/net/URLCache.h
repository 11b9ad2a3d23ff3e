// The URL cache: answers to GET requests kept in memory, consulted by the cache policy of each
// request. Thread-safe (loads store answers from the network thread).
//
// Only complete "200" answers are kept, never one marked "no-store"; an answer serves the
// protocol's policy while its "Cache-Control: max-age" or "Expires" says it is fresh, and serves
// "return cache data" policies however old it is. The disk capacity is kept for callers that read
// it; this cache holds everything in memory and limits it by the memory capacity.
#pragma once

#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLRequest.h"

#include "platform/foundation/Value.h"

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace net {

struct CachedURLResponse {
    HTTPURLResponseRef response;
    fnd::Bytes data;
    double storedAt = 0;   // clock time
};

class URLCache {
public:
    URLCache(std::size_t memoryCapacity, std::size_t diskCapacity, std::string diskPath = {});

    // The cache every load uses; replacing it (as the application does at start) affects loads
    // started afterwards.
    static std::shared_ptr<URLCache> shared();
    static void setShared(std::shared_ptr<URLCache> cache);

    std::size_t memoryCapacity() const;
    std::size_t diskCapacity() const;
    // Shrinking evicts the oldest answers; 0 empties the cache.
    void setMemoryCapacity(std::size_t bytes);
    void setDiskCapacity(std::size_t bytes);
    std::size_t currentMemoryUsage() const;

    std::shared_ptr<const CachedURLResponse> cachedResponseForRequest(const URLRequest& request) const;
    // Keeps the answer when it may be kept (see the top of this file).
    void storeCachedResponse(const URLRequest& request, HTTPURLResponseRef response, fnd::Bytes data);
    void removeCachedResponseForRequest(const URLRequest& request);
    void removeAllCachedResponses();

    // Whether the stored answer is fresh at clock time `now` by its own headers.
    static bool isFresh(const CachedURLResponse& entry, double now);

private:
    void evictLocked();

    mutable std::mutex mutex_;
    std::size_t memoryCapacity_, diskCapacity_, used_ = 0;
    std::string diskPath_;
    // Least recently stored first.
    std::list<std::pair<std::string, std::shared_ptr<const CachedURLResponse>>> entries_;
};

}  // namespace net

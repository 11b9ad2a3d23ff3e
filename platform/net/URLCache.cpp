/*
 * Keeps GET answers in memory in a list ordered by storing time, with used_ tracking their total
 * size. Storing filters the answer, replaces an older one for the same URL and evicts from the
 * front until the total fits. Lookup does not judge age; the caller pairs it with isFresh(). Each
 * cache has its own mutex, and a separate one guards the shared slot.
 */
#include "platform/net/URLCache.h"

#include "platform/net/HeaderFields.h"

#include "platform/foundation/RunLoop.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace net {

namespace {
// The number after a Cache-Control directive such as "max-age=", or -1.
long directiveSeconds(const std::string& cacheControl, const std::string& directive) {
    // Expects lower-case text. In "public, max-age=600" the match is at 8, so parsing starts at 8
    // + 7 + 1 = 16 and gives 600. strtol yields 0 when no number follows the equals sign.
    auto pos = cacheControl.find(directive + "=");
    if (pos == std::string::npos) return -1;
    return std::strtol(cacheControl.c_str() + pos + directive.size() + 1, nullptr, 10);
}

std::size_t entrySize(const CachedURLResponse& e) {
    // Computed again when an entry is removed, so entries must not change once stored, or used_
    // would drift.
    std::size_t n = e.data.size() + e.response->URL().size();
    for (const auto& line : e.response->headerLines()) n += line.size();
    return n;
}

std::mutex sharedMutex;
std::shared_ptr<URLCache>& sharedSlot() {
    // The platform's default capacities: 4 MB in memory, 20 MB on disk.
    static auto* slot = new std::shared_ptr<URLCache>(std::make_shared<URLCache>(4 * 1024 * 1024, 20 * 1024 * 1024));
    return *slot;
}
}  // namespace

URLCache::URLCache(std::size_t memoryCapacity, std::size_t diskCapacity, std::string diskPath)
    : memoryCapacity_(memoryCapacity), diskCapacity_(diskCapacity), diskPath_(std::move(diskPath)) {}

std::shared_ptr<URLCache> URLCache::shared() {
    std::lock_guard<std::mutex> lock(sharedMutex);
    return sharedSlot();
}

void URLCache::setShared(std::shared_ptr<URLCache> cache) {
    // Ignoring null keeps the slot filled, so callers of shared() can use the result without a
    // check.
    if (!cache) return;
    std::lock_guard<std::mutex> lock(sharedMutex);
    sharedSlot() = std::move(cache);
}

std::size_t URLCache::memoryCapacity() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return memoryCapacity_;
}

std::size_t URLCache::diskCapacity() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return diskCapacity_;
}

void URLCache::setMemoryCapacity(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    memoryCapacity_ = bytes;
    evictLocked();
}

void URLCache::setDiskCapacity(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    diskCapacity_ = bytes;
}

std::size_t URLCache::currentMemoryUsage() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return used_;
}

std::shared_ptr<const CachedURLResponse> URLCache::cachedResponseForRequest(const URLRequest& request) const {
    if (request.HTTPMethod() != "GET") return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    // A hit does not move the entry, so eviction follows storing order, not use. The returned
    // pointer keeps the answer alive even if it is evicted meanwhile.
    for (const auto& [key, entry] : entries_)
        if (key == request.url()) return entry;
    return nullptr;
}

void URLCache::storeCachedResponse(const URLRequest& request, HTTPURLResponseRef response, fnd::Bytes data) {
    if (!response || request.HTTPMethod() != "GET" || response->statusCode() != 200) return;
    std::string control = asciiLowercase(response->valueForHTTPHeaderField("Cache-Control"));
    if (control.find("no-store") != std::string::npos) return;
    if (asciiLowercase(request.valueForHTTPHeaderField("Cache-Control")).find("no-store") != std::string::npos) return;
    auto entry = std::make_shared<CachedURLResponse>();
    entry->response = std::move(response);
    entry->data = std::move(data);
    entry->storedAt = fnd::Clock::now();
    std::size_t size = entrySize(*entry);
    std::lock_guard<std::mutex> lock(mutex_);
    // As the platform does, one answer may take at most a twentieth of the cache.
    if (size > memoryCapacity_ / 20) return;
    // Removing the old entry first keeps one entry per URL and puts the new one at the back, as
    // the newest.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == request.url()) {
            used_ -= entrySize(*it->second);
            entries_.erase(it);
            break;
        }
    }
    entries_.emplace_back(request.url(), entry);
    used_ += size;
    evictLocked();
}

void URLCache::removeCachedResponseForRequest(const URLRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == request.url()) {
            used_ -= entrySize(*it->second);
            entries_.erase(it);
            return;
        }
    }
}

void URLCache::removeAllCachedResponses() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    used_ = 0;
}

void URLCache::evictLocked() {
    // The caller must hold mutex_. For example, entries of 400, 500 and 300 bytes under a capacity
    // of 1000 total 1200; dropping the oldest leaves 800 and the loop stops.
    while (!entries_.empty() && used_ > memoryCapacity_) {
        used_ -= entrySize(*entries_.front().second);
        entries_.pop_front();
    }
}

bool URLCache::isFresh(const CachedURLResponse& entry, double now) {
    std::string control = asciiLowercase(entry.response->valueForHTTPHeaderField("Cache-Control"));
    if (control.find("no-cache") != std::string::npos) return false;
    long maxAge = directiveSeconds(control, "max-age");
    // max-age takes precedence over Expires. An answer stored at 1000 with max-age=60 is fresh at
    // 1059 and stale at 1060, since the comparison is strict.
    if (maxAge >= 0) return now - entry.storedAt < static_cast<double>(maxAge);
    std::string expires = entry.response->valueForHTTPHeaderField("Expires");
    if (!expires.empty()) {
        time_t t = curl_getdate(expires.c_str(), nullptr);
        // curl_getdate returns -1 for a date it can't parse, and such an answer counts as stale.
        return t != -1 && now < static_cast<double>(t);
    }
    // With neither header the answer is not fresh, so just the policies that accept any age can
    // serve it.
    return false;
}

}  // namespace net

// Process-wide values of the in-store visit that the service layer reads. The in-store mode and the
// catalogue write them (they include this header); all but the two texts below are main-thread only.
//
// The session cookie and the server root are also read off the main thread (image fetches on their
// queue), so they are held in a guarded text: a read is a copy taken under a lock.
#pragma once

#include <mutex>
#include <string>
#include <utility>

// A text shared between threads. "Known" means not empty, as a cookie of length 0 counts as none.
class SharedText {
public:
    SharedText() = default;
    explicit SharedText(std::string initial) : value_(std::move(initial)) {}
    SharedText(const SharedText&) = delete;
    SharedText& operator=(const SharedText&) = delete;

    std::string get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return value_;
    }
    void set(std::string value) {
        std::lock_guard<std::mutex> lock(mutex_);
        value_ = std::move(value);
    }
    bool isKnown() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return !value_.empty();
    }

private:
    mutable std::mutex mutex_;
    std::string value_;
};

// The in-store backend's root, an HTTPS origin ending in "/"; commands go to it followed by
// "geofencing/instore/doAction/". A build setting: the application and the tests point it at
// their own server before the first command.
extern SharedText kInStoreServerRoot;

// The whole "Set-Cookie" text of the last backend reply whose first part names "JSESSIONID";
// empty until one arrives and again after the exit report. Written on the main thread only.
extern SharedText gInStoreSessionCookie;

// The current store's id text; empty outside a store visit.
extern std::string gInStoreStoreId;
// The subscriber number of the visit, from the store-entry reply.
extern std::string gInStoreMdn;
// The zone type of the last accepted store beacon (99: in no explore zone); 0 at launch.
extern int gInStoreBeaconType;

#include "services/ImageArrivalIndex.h"

#include "services/WebServiceManager.h"

#include <algorithm>

ImageArrivalIndex& ImageArrivalIndex::shared() {
    // Never destroyed: receivers freed at exit still remove themselves.
    static ImageArrivalIndex* index = new ImageArrivalIndex;
    return *index;
}

void ImageArrivalIndex::add(const std::shared_ptr<void>& receiver, Handler handler) {
    if (!receiver) return;
    if (!observation_)
        observation_ = fnd::NotificationCenter::defaultCenter().addObserver(
            WebServiceManager::kImageDownloadSuccess, [this](const fnd::Notification& n) { arrived(n); });
    auto [it, added] = receivers_.try_emplace(receiver.get());
    if (added || it->second.object.expired()) {
        // A new receiver, or one at the address of a receiver freed without removing itself.
        if (!added) unlink(it->first, it->second);
        it->second = Receiver{receiver, nullptr, std::nullopt, nextOrder_++};
    }
    it->second.handler = std::move(handler);
}

void ImageArrivalIndex::setURL(const void* receiver, const std::optional<std::string>& url) {
    auto it = receivers_.find(receiver);
    if (it == receivers_.end() || it->second.url == url) return;
    unlink(receiver, it->second);
    it->second.url = url;
    if (!url) return;
    // Kept in the order the receivers were added, which is the order they hear an arrival in.
    std::vector<const void*>& waiting = byURL_[*url];
    const std::uint64_t order = it->second.order;
    auto at = std::lower_bound(waiting.begin(), waiting.end(), order, [this](const void* r, std::uint64_t o) {
        return receivers_.at(r).order < o;
    });
    waiting.insert(at, receiver);
}

void ImageArrivalIndex::remove(const void* receiver) {
    auto it = receivers_.find(receiver);
    if (it == receivers_.end()) return;
    unlink(receiver, it->second);
    receivers_.erase(it);
}

std::size_t ImageArrivalIndex::countWaitingFor(const std::string& url) const {
    auto it = byURL_.find(url);
    return it == byURL_.end() ? 0 : it->second.size();
}

void ImageArrivalIndex::unlink(const void* receiver, const Receiver& r) {
    if (!r.url) return;
    auto it = byURL_.find(*r.url);
    if (it == byURL_.end()) return;
    std::vector<const void*>& waiting = it->second;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), receiver), waiting.end());
    if (waiting.empty()) byURL_.erase(it);
}

void ImageArrivalIndex::arrived(const fnd::Notification& notification) {
    // A failed download names no URL: nobody waits for it.
    const fnd::Value url = notification.object["imageURL"];
    if (!url.isString()) return;
    auto bucket = byURL_.find(url.str());
    if (bucket == byURL_.end()) return;
    // A copy: a receiver's handler may add, move or remove receivers.
    const std::vector<const void*> waiting = bucket->second;
    const std::uint64_t addedBefore = nextOrder_;
    for (const void* key : waiting) {
        auto it = receivers_.find(key);
        if (it == receivers_.end() || it->second.order >= addedBefore) continue;
        std::shared_ptr<void> keep = it->second.object.lock();
        if (!keep) {
            remove(key);
            continue;
        }
        Handler handler = it->second.handler;
        if (handler) handler(notification);
    }
}

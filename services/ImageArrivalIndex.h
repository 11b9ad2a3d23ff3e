// The receivers of image arrivals (web image views, cards) by the URL each waits for, so that an
// arrival of the image download's broadcast reaches the receivers of its URL without visiting the
// others. One observation of the broadcast serves every receiver; the broadcast itself still goes
// to every other observer as before.
//
// A receiver is added once (from its nib set-up) and names the URL it waits for whenever that
// changes; it gets the notification itself, in the order the receivers were added. The index holds
// no receiver alive: a receiver removes itself when it is destroyed, and one found gone is dropped.
// A receiver added or removed during an arrival is not called for it. Main thread only.
#pragma once

#include "platform/foundation/NotificationCenter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class ImageArrivalIndex {
public:
    using Handler = std::function<void(const fnd::Notification&)>;

    static ImageArrivalIndex& shared();

    // Adds `receiver`, waiting for nothing yet; adding it again only replaces its handler.
    void add(const std::shared_ptr<void>& receiver, Handler handler);
    // Adds `receiver` with its returnedNewImage(notification) as the handler.
    template <class T>
    void addReceiver(const std::shared_ptr<T>& receiver) {
        std::weak_ptr<T> weak = receiver;
        add(receiver, [weak](const fnd::Notification& n) {
            if (auto r = weak.lock()) r->returnedNewImage(n);
        });
    }
    // The URL `receiver` now waits for (none: it waits for no arrival). Ignored for a receiver
    // never added.
    void setURL(const void* receiver, const std::optional<std::string>& url);
    void remove(const void* receiver);

    // Receivers added and not removed, and those waiting for `url`.
    std::size_t count() const { return receivers_.size(); }
    std::size_t countWaitingFor(const std::string& url) const;

private:
    ImageArrivalIndex() = default;
    struct Receiver {
        std::weak_ptr<void> object;
        Handler handler;
        std::optional<std::string> url;
        std::uint64_t order = 0;
    };
    void arrived(const fnd::Notification& notification);
    void unlink(const void* receiver, const Receiver& r);

    std::unordered_map<const void*, Receiver> receivers_;
    std::unordered_map<std::string, std::vector<const void*>> byURL_;
    std::uint64_t nextOrder_ = 0;
    fnd::ObserverTokenRef observation_;
};

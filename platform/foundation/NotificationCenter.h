// The notification centre: one per process.
//
// post() delivers synchronously, on the posting thread, in registration order, to the observers
// registered when the post began; an observer added during a post does not get that post, and an
// observer removed during a post (by itself or another) is not called after its removal.
// Observing returns a token: dropping the token, or calling remove with it, ends the observation.
// Block observers with a queue have the block run on that queue (asynchronously, unless the queue is
// the main queue and the post is on the main thread, where it runs at once); an observation removed
// before its queued delivery runs is not called. Safe from any thread; no lock is held while a block
// runs. An object sender is held weakly, so observing an object (even the owner itself) never
// keeps it alive.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace fnd {

struct Notification {
    std::string name;
    Value object;     // the sender (a Value or any object)
    Value userInfo;   // a dictionary, or absent
};

// Keeps an observation alive; destroying it (or remove()) ends the observation.
class ObserverToken {
public:
    virtual ~ObserverToken() = default;
    virtual void remove() = 0;
};
using ObserverTokenRef = std::shared_ptr<ObserverToken>;

class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();

    // Observe `name` (empty: every name) from any sender, or only from `sender` when it is not
    // absent (matched by identity).
    [[nodiscard]] ObserverTokenRef addObserver(const std::string& name, const Value& sender,
                                               std::function<void(const Notification&)> block,
                                               QueueRef queue = nullptr);
    [[nodiscard]] ObserverTokenRef addObserver(const std::string& name,
                                               std::function<void(const Notification&)> block) {
        return addObserver(name, Value(), std::move(block));
    }
    // Observation tied to an owner: it also ends when `owner` is destroyed, and removeObserver(owner)
    // ends every observation of that owner (or of one name).
    void addObserver(const std::shared_ptr<void>& owner, const std::string& name, const Value& sender,
                     std::function<void(const Notification&)> block);
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const std::string& name);

    void post(const std::string& name, const Value& object = {}, const Value& userInfo = {});
    void post(const Notification& n) { post(n.name, n.object, n.userInfo); }
};

}  // namespace fnd

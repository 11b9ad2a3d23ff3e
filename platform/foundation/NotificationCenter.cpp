/*
 * Keeps one process-wide, mutex-guarded list of observations and delivers posted notifications to
 * those that match. A post copies the matching entries under the lock, releases it, then runs each
 * block directly or through its queue, so a block may itself post, add or remove. Since an entry
 * can be removed in between, its flag is checked again right before the block runs. Entries tied
 * to an owner stop matching once the owner is gone and are swept out by a later registration.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace fnd {
namespace notification_internal {

struct Observation {
    std::string name;                        // empty: every name
    // The sender filter. An object sender is held weakly (an observer often observes an object
    // it owns, or itself); other values are held and compared by identity.
    bool anySender = true;
    Value senderValue;
    std::weak_ptr<Object> senderObject;
    // Only compared, never dereferenced; non-null also marks the sender as an object.
    const Object* senderPointer = nullptr;
    std::function<void(const Notification&)> block;
    QueueRef queue;
    bool ownerTied = false;
    std::weak_ptr<void> owner;
    // Kept apart from the weak reference so that removal by address still works when the owner can
    // no longer be locked, as in its destructor.
    const void* ownerPointer = nullptr;
    // Set under the registry lock but read without it, hence atomic.
    std::atomic<bool> removed{false};

    bool matches(const std::string& postedName, const Value& object) const {
        if (!name.empty() && name != postedName) return false;
        if (anySender) return true;
        // The expiry test keeps a new object, allocated at the address of a destroyed sender, from
        // matching.
        if (senderPointer) return object.object().get() == senderPointer && !senderObject.expired();
        return senderValue.sameAs(object);
    }
};

}  // namespace notification_internal

using notification_internal::Observation;
using ObservationRef = std::shared_ptr<Observation>;

namespace {

struct Registry {
    std::mutex m;
    std::vector<ObservationRef> observations;   // in registration order
};

// Never destroyed: observers may be removed while static objects are torn down at exit.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

bool ownerGone(const Observation& o) { return o.ownerTied && o.owner.expired(); }

// Removes every observation `pred` selects. The removed ones are released after the lock, since
// their blocks may own objects whose destructors remove observers.
template <class Pred>
void removeWhere(Pred pred) {
    // Must stay declared before the lock: locals are destroyed in reverse order, so the mutex is
    // free when the blocks are released.
    std::vector<ObservationRef> removed;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.m);
    // Stable, because post() delivers in list order. `pred` runs under the lock and must not call
    // back into the registry.
    auto split = std::stable_partition(r.observations.begin(), r.observations.end(),
                                       [&](const ObservationRef& o) { return !pred(*o); });
    for (auto it = split; it != r.observations.end(); ++it) {
        (*it)->removed.store(true);
        removed.push_back(std::move(*it));
    }
    r.observations.erase(split, r.observations.end());
}

void add(ObservationRef observation) {
    // Owner-tied entries whose owner has died are collected here on each registration, which keeps
    // them from piling up. As in removeWhere(), they are released after the unlock.
    std::vector<ObservationRef> dead;
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.m);
    auto& list = r.observations;
    auto split = std::stable_partition(list.begin(), list.end(),
                                       [](const ObservationRef& o) { return !ownerGone(*o); });
    dead.assign(std::make_move_iterator(split), std::make_move_iterator(list.end()));
    list.erase(split, list.end());
    list.push_back(std::move(observation));
}

void setSender(Observation& o, const Value& sender) {
    // An absent sender leaves anySender true, so the name alone decides.
    if (sender.isAbsent()) return;
    o.anySender = false;
    if (auto object = sender.object()) {
        o.senderObject = object;
        o.senderPointer = object.get();
    } else {
        o.senderValue = sender;
    }
}

void call(const ObservationRef& o, const Notification& n) {
    // Matters most for queued deliveries, where the removal may come long after the post.
    if (o->removed.load()) return;
    std::shared_ptr<void> owner;   // kept alive for the length of the call
    if (o->ownerTied) {
        owner = o->owner.lock();
        if (!owner) {
            // Used for identity only; the caller's reference keeps the observation alive
            // meanwhile.
            const Observation* dead = o.get();
            removeWhere([dead](const Observation& x) { return &x == dead; });
            return;
        }
    }
    o->block(n);
}

class Token final : public ObserverToken {
public:
    explicit Token(const ObservationRef& o) : observation_(o) {}
    ~Token() override { remove(); }
    void remove() override {
        auto target = observation_.lock();
        // Makes a second remove(), including the one from the destructor, do nothing.
        observation_.reset();
        if (target) removeWhere([&target](const Observation& x) { return &x == target.get(); });
    }
private:
    // Weak, so a token does not keep the block and its captures alive; the registry holds the
    // owning reference.
    std::weak_ptr<Observation> observation_;
};

}  // namespace

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

ObserverTokenRef NotificationCenter::addObserver(const std::string& name, const Value& sender,
                                                 std::function<void(const Notification&)> block,
                                                 QueueRef queue) {
    auto o = std::make_shared<Observation>();
    o->name = name;
    setSender(*o, sender);
    o->block = std::move(block);
    o->queue = std::move(queue);
    // Made before `o` is moved into the registry, since the pointer is null afterwards.
    auto token = std::make_shared<Token>(o);
    add(std::move(o));
    return token;
}

void NotificationCenter::addObserver(const std::shared_ptr<void>& owner, const std::string& name,
                                     const Value& sender,
                                     std::function<void(const Notification&)> block) {
    // Nothing could end an observation without an owner.
    if (!owner) return;
    auto o = std::make_shared<Observation>();
    o->name = name;
    setSender(*o, sender);
    o->block = std::move(block);
    o->ownerTied = true;
    o->owner = owner;
    o->ownerPointer = owner.get();
    add(std::move(o));
}

void NotificationCenter::removeObserver(const void* owner) {
    if (!owner) return;
    removeWhere([owner](const Observation& o) { return o.ownerTied && o.ownerPointer == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    if (!owner) return;
    removeWhere([owner, &name](const Observation& o) {
        return o.ownerTied && o.ownerPointer == owner && o.name == name;
    });
}

void NotificationCenter::post(const std::string& name, const Value& object, const Value& userInfo) {
    // Strong references, so an observation removed during the loop stays valid until the loop
    // ends.
    std::vector<ObservationRef> targets;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.m);
        for (const auto& o : r.observations)
            if (!ownerGone(*o) && o->matches(name, object)) targets.push_back(o);
    }
    if (targets.empty()) return;
    // Shared by the direct calls; a queued delivery captures its own copy, since it can outlive
    // this function.
    const Notification n{name, object, userInfo};
    const bool onMain = RunLoop::isMainThread();
    const QueueRef mainQueue = DispatchQueue::mainQueue();
    for (const auto& o : targets) {
        // An earlier block in this loop may have removed this one. For a main-queue observer, a
        // post on the main thread runs the block at once, while a post from another thread queues
        // it.
        if (o->removed.load()) continue;
        if (o->queue && !(o->queue == mainQueue && onMain))
            o->queue->async([o, n] { call(o, n); });
        else
            call(o, n);
    }
}

}  // namespace fnd

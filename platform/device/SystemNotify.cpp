/*
 * Observations sit in one list under a mutex and are shared with the tokens that end them. A post
 * copies the matching ones on the main thread, then calls them with the mutex released, so a
 * callback may observe, remove or post.
 */
#include "platform/device/SystemNotify.h"

#include "platform/device/MainThread.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace dev {

namespace {

struct Observation {
    std::string name;
    std::function<void(const std::string&)> callback;
    // Taking an observation off the list is not enough, as a running post may still hold it in its
    // snapshot; this flag reaches it there.
    bool removed = false;
};

std::mutex gMutex;
std::vector<std::shared_ptr<Observation>> gObservations;

class Token : public fnd::ObserverToken {
public:
    explicit Token(std::shared_ptr<Observation> o) : observation_(std::move(o)) {}
    ~Token() override { remove(); }
    void remove() override {
        std::lock_guard lock(gMutex);
        // Already empty after an earlier remove(), so the destructor or a second call does
        // nothing.
        if (!observation_) return;
        observation_->removed = true;
        gObservations.erase(std::remove(gObservations.begin(), gObservations.end(), observation_), gObservations.end());
        observation_.reset();
    }

private:
    std::shared_ptr<Observation> observation_;
};

}  // namespace

fnd::ObserverTokenRef SystemNotify::observe(const std::string& name, std::function<void(const std::string&)> callback) {
    auto o = std::make_shared<Observation>(Observation{name, std::move(callback)});
    std::lock_guard lock(gMutex);
    gObservations.push_back(o);
    return std::make_shared<Token>(o);
}

void SystemNotify::post(const std::string& name) {
    detail::deliverOnMain([name] {
        // Fixed before the first callback: an observer added during this post hears only later
        // ones.
        std::vector<std::shared_ptr<Observation>> snapshot;
        {
            std::lock_guard lock(gMutex);
            for (const auto& o : gObservations)
                if (o->name == name) snapshot.push_back(o);
        }
        for (const auto& o : snapshot) {
            bool removed;
            {
                std::lock_guard lock(gMutex);
                removed = o->removed;
            }
            // An observer removed by an earlier callback of this post is not called.
            if (!removed && o->callback) o->callback(name);
        }
    });
}

}  // namespace dev

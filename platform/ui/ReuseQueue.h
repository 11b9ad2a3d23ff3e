// The reuse queues of table and collection views: per reuse identifier, a factory registered by
// class or nib (or a storyboard's prototype) and the views that went off screen, waiting to be
// dequeued again. A dequeued view has had prepareForReuse called; a new one comes from the
// factory and carries the identifier it was registered under. Main thread only.
#pragma once

#include "platform/ui/Nib.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

namespace ui {

// V has reuseIdentifier_ (a std::string it lets the queue set) and prepareForReuse().
template <class V>
class ReuseQueue {
public:
    using Factory = std::function<std::shared_ptr<V>()>;

    // A null factory removes the registration.
    void registerFactory(const std::string& identifier, Factory factory) {
        if (factory) factories_[identifier] = std::move(factory);
        else factories_.erase(identifier);
    }
    bool isRegistered(const std::string& identifier) const { return factories_.count(identifier) > 0; }

    // A waiting view of the identifier, oldest first; else a new one from the factory; else null.
    std::shared_ptr<V> dequeue(const std::string& identifier) {
        auto it = waiting_.find(identifier);
        if (it != waiting_.end() && !it->second.empty()) {
            auto view = it->second.front();
            it->second.pop_front();
            view->prepareForReuse();
            return view;
        }
        auto f = factories_.find(identifier);
        if (f == factories_.end()) return nullptr;
        auto factory = f->second;   // the factory may register further identifiers
        auto view = factory();
        if (view) view->reuseIdentifier_ = identifier;
        return view;
    }

    // A view that left the screen; one without an identifier cannot be reused and is dropped.
    void enqueue(const std::shared_ptr<V>& view) {
        if (view && !view->reuseIdentifier_.empty()) waiting_[view->reuseIdentifier_].push_back(view);
    }

    std::size_t waitingCount() const {
        std::size_t n = 0;
        for (auto& [id, views] : waiting_) n += views.size();
        return n;
    }

private:
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::deque<std::shared_ptr<V>>> waiting_;
};

// A factory for a registered class: T made with `args` when it takes them, else by default.
template <class T, class V, class... Args>
std::function<std::shared_ptr<V>()> classFactory(Args... args) {
    return [=]() -> std::shared_ptr<V> {
        if constexpr (std::is_constructible_v<T, Args...>) return std::make_shared<T>(args...);
        else return std::make_shared<T>();
    };
}

// A factory for a nib of the registry: its first top-level object that is a V (none: null).
template <class V>
std::function<std::shared_ptr<V>()> nibFactory(const std::string& nibName) {
    return [nibName]() -> std::shared_ptr<V> {
        for (auto& object : Nib::loadNamed(nibName, nullptr).elements())
            if (auto view = object.template objectAs<V>()) return view;
        return nullptr;
    };
}

}  // namespace ui

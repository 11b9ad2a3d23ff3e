// The transfer engine: one network thread running every HTTP transfer of the process.
// Used inside platform/net only; the loading classes build on it.
//
// add() and abort() are safe from any thread. Callbacks run on the network thread, in the order
// response, data chunks, done; done comes exactly once unless the transfer was aborted (after an
// abort, callbacks may still be running or one may follow; callers guard their own state).
// The engine applies per hop: the transport policy (https, or http to loopback hosts only), the
// cookie store, and redirects (followed as the platform does, at most 16).
#pragma once

#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLRequest.h"

#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace net {

class Engine {
public:
    struct Callbacks {
        std::function<void(HTTPURLResponseRef)> response;     // the final answer's head
        std::function<void(const char*, std::size_t)> data;   // body bytes as they come
        std::function<void(fnd::ErrorRef)> done;               // null: the body is complete
    };
    using TransferId = std::uint64_t;

    static Engine& shared();

    TransferId add(const URLRequest& request, Callbacks callbacks);
    // Stops the transfer; its callbacks are dropped on the network thread.
    void abort(TransferId id);

    // Headers that actually go out for one hop of a request: its own fields, then the cookie
    // store's "Cookie" unless the request set its own.
    static HeaderFields outgoingHeaders(const URLRequest& request);

    struct State;
    ~Engine();

private:
    Engine();
    // Never freed: threads that are still running while the process's static objects go (an image
    // download on a worker queue at exit) find the engine stopped, not destroyed.
    State* const state_;
};

}  // namespace net

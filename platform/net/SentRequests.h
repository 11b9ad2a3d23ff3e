// A tester's view of the phone's network traffic: each hop of each request as it goes out (the
// method, the URL, the header fields that go out, cookies included, and the body), and how many
// transfers are under way. Nothing is kept unless a watcher is set.
//
// The watcher runs on the network thread just before the hop goes out, one hop at a time; it must
// be quick and must not call into the network layer. Both calls are safe from any thread.
#pragma once

#include "platform/net/HeaderFields.h"

#include "platform/foundation/Value.h"

#include <cstddef>
#include <functional>
#include <string>

namespace net {

struct SentRequest {
    std::string method;
    std::string url;
    HeaderFields headers;
    fnd::Bytes body;
};

// Replaces the watcher; an empty function stops watching.
void setSentRequestWatcher(std::function<void(const SentRequest&)> watcher);

// Transfers handed to the network layer that have not finished or been stopped yet (loads the URL
// cache answers never count).
std::size_t transfersInFlight();

namespace detail {
void reportSent(const SentRequest& request);
void transferStarted();
void transferEnded();
}  // namespace detail

}  // namespace net

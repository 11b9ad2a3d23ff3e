// The one headless browser of the process, driven over its protocol pipe.
//
// start() launches it in the background; calls made before it is up wait in the pipe. The
// browser runs in its own process group, is killed when this process ends (also by a signal:
// the kernel ends it with its parent) and keeps its profile in a temporary folder removed when it
// ends. The protocol is read on a thread of its own: answers and events go to the main run loop
// in the order they came, except the answer a synchronous call waits for, which goes straight to
// the waiting thread. While a synchronous call waits, a navigation its page must have decided
// first is delivered on the waiting thread, with every message that came before it, in order. When the browser dies every call waiting for an answer fails, the main loop
// hears of it through the termination observers, and the next start() launches a new one.
#pragma once

#include "platform/foundation/Value.h"

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace web {

class Browser {
public:
    // The answer of a call: its "result", or its "error" (a browser that died answers every call
    // under way with an error of its own).
    struct Answer {
        fnd::Value result;
        fnd::Value error;
        bool ok() const { return error.isAbsent(); }
    };
    using Callback = std::function<void(const Answer& answer)>;
    using EventHandler = std::function<void(const std::string& method, const fnd::Value& params)>;

    static Browser& shared();
    static constexpr const char* kDefaultExecutable = "/usr/bin/chromium";
    // The command line the browser is started with: the executable, its switches, the profile
    // folder and the blank first page.
    static std::vector<std::string> launchArguments(const std::string& executable, const std::string& profile);

    // Launches the browser unless it runs or is starting. Safe from any thread.
    void start();
    // Whether a browser process is up or starting.
    bool running() const;
    // Each launch counts one; sessions of an earlier generation are gone.
    std::uint64_t generation() const;

    // Sends a call; the callback runs on the main thread, in protocol order. An empty session is
    // the browser's own. Main thread.
    void call(const std::string& method, fnd::Value params, const std::string& sessionId, Callback callback = {});
    // Sends a call and waits on the calling (main) thread up to `seconds` of real time for its
    // answer; other messages stay queued for the main loop in order. Starts the browser when it
    // is not running. No answer in time gives an error answer. A dialog opening in the session
    // ends the wait at once: its script cannot answer before the dialog is.
    Answer callSync(const std::string& method, fnd::Value params, const std::string& sessionId, double seconds);

    // The events of one session, delivered on the main thread. Main thread.
    void setSessionHandler(const std::string& sessionId, EventHandler handler);
    void removeSessionHandler(const std::string& sessionId);
    // Runs on the main thread after the browser ended; dropping the token ends the observation.
    std::shared_ptr<void> addTerminationObserver(std::function<void()> observer);

    // Ends the browser and waits for it. Later calls fail until start().
    void stop();
    pid_t pidForTesting() const;
    // The program started as the browser from the next start() on (tests stand a broken one in).
    void setExecutableForTesting(const std::string& path);
    // Takes `reads` as the successive reads of the pipe from the browser of this generation, as
    // the reader thread does, for the fuzz target of the protocol reader; false when they held
    // an oversized message, which ends the browser. Main thread, with no browser running.
    bool readForTesting(const std::vector<std::string>& reads);

    ~Browser();

private:
    struct Waiter;
    Browser() = default;
    void run(std::uint64_t generation);
    bool spawn(std::uint64_t generation);
    // Hands every whole message (each ends in a NUL byte) at the front of `buffer`, whose bytes
    // before `from` held no end, to dispatch; false when what is left is past the size limit.
    bool takeMessages(std::string& buffer, std::size_t from, std::uint64_t generation);
    void dispatch(std::string&& text, std::uint64_t generation);
    void ended(std::uint64_t generation);
    // Queues a message's work for the main thread; a paused navigation of `heldSession` wakes
    // that session's synchronous calls to deliver it.
    void deliver(std::function<void()> task, const std::string& heldSession = {});
    // Main thread: runs queued work in order up to message `seq` (0: the oldest one only).
    void deliverUpTo(std::uint64_t seq);
    bool send(const fnd::Value& message);
    // Sends the call; when it cannot be written the browser is ended, and false.
    bool sendCall(std::int64_t id, const std::string& method, const fnd::Value& params, const std::string& sessionId);
    std::int64_t nextId();
    void joinReader();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    enum class State { Stopped, Starting, Up } state_ = State::Stopped;
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
    pid_t pid_ = -1;
    int toBrowser_ = -1, fromBrowser_ = -1;
    std::string profile_;
    std::string executable_ = kDefaultExecutable;
    std::thread reader_;
    std::int64_t lastId_ = 0;
    std::map<std::int64_t, Callback> pending_;                   // async calls under way
    std::map<std::int64_t, std::shared_ptr<Waiter>> waiters_;    // sync calls under way
    std::mutex writeMutex_;
    struct Delivery {
        std::uint64_t seq;
        std::string heldSession;   // a paused navigation of this session
        std::function<void()> task;
    };
    std::deque<Delivery> inbox_;
    std::uint64_t lastDelivery_ = 0;

    // Main thread only.
    std::map<std::string, EventHandler> handlers_;
    std::map<std::uint64_t, std::function<void()>> terminationObservers_;
    std::uint64_t nextObserver_ = 0;
};

}  // namespace web

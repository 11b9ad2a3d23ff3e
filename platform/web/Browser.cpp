/*
 * Starts a headless browser as a child process, talks to it in NUL-ended JSON messages over two
 * pipes, and turns its replies into answers and events. start() makes a reader thread that forks
 * the browser, reads until the pipe ends, then cleans up in ended(). dispatch() gives a
 * synchronous call's answer straight to its waiter; other answers and events go through deliver()
 * into a numbered queue that the main run loop drains one at a time. mutex_ guards the process
 * state, the call tables and the queue, and changed_ announces changes to them, so neither
 * callbacks nor joins may run while it is held.
 */
#include "platform/web/Browser.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace web {

namespace {

// spawn() writes the owner's process id right after this prefix and removeStaleProfiles() reads it
// back from there, so the two must agree on the name's form.
constexpr const char* kProfilePrefix = "myorvane-web-";
// Some reasonable limit: the largest message is a picture of the page or a 16 MiB script result.
constexpr std::size_t kMaxMessageBytes = 96u << 20;

// An empty TMPDIR counts as unset.
std::filesystem::path temporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::path("/tmp");
}

// Profiles of processes that ended without removing theirs (a kill that left no time to clean).
void removeStaleProfiles() {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(temporaryFolder(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(kProfilePrefix, 0) != 0) continue;
        // atol stops at the first character that is no digit: a name that goes on with
        // "4321-Ab12Cd" after the prefix gives 4321. A name without digits there gives 0 and is
        // left alone by the test below.
        pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + std::strlen(kProfilePrefix)));
        // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH proves it
        // gone; EPERM means it lives under another user, so its profile is kept.
        if (owner > 0 && owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove_all(it->path(), ignored);
        }
    }
}

// The error is set here, so ok() is false for these answers just as for errors the browser reports
// itself.
Browser::Answer failure(const std::string& message) {
    return {{}, fnd::Value::dictionary({{"code", -1}, {"message", message}})};
}

}  // namespace

// Shared by the thread blocked in callSync() and the threads that complete or wake it. The fields
// done, answer and deliverTo change under mutex_, followed by a notify on changed_. Delivery
// numbers start at 1, so a deliverTo of 0 means nothing has to be delivered.
struct Browser::Waiter {
    std::string sessionId;
    bool done = false;
    Answer answer;
    std::uint64_t deliverTo = 0;   // a message it must see delivered before its answer can come
};

Browser& Browser::shared() {
    static Browser browser;
    return browser;
}

Browser::~Browser() { stop(); }

bool Browser::running() const {
    std::lock_guard lock(mutex_);
    return state_ != State::Stopped;
}

std::uint64_t Browser::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

void Browser::setExecutableForTesting(const std::string& path) {
    std::lock_guard lock(mutex_);
    executable_ = path;
}

pid_t Browser::pidForTesting() const {
    std::lock_guard lock(mutex_);
    return pid_;
}

void Browser::joinReader() {
    std::thread old;
    {
        std::lock_guard lock(mutex_);
        // In any other state the reader is still at work, and joining it would block until the
        // browser ends.
        if (state_ != State::Stopped || !reader_.joinable()) return;
        old = std::move(reader_);
    }
    // Joined without the lock: after ended() sets Stopped the old reader still calls deliver(),
    // which takes mutex_, so joining under the lock could deadlock.
    old.join();
}

void Browser::start() {
    // The finished reader must be joined before reader_ is assigned again, because assigning over
    // a joinable std::thread terminates the process.
    joinReader();
    std::lock_guard lock(mutex_);
    if (state_ != State::Stopped) return;
    // A browser that closes its pipe must not end this process.
    struct sigaction current {};
    // Only the default action is replaced, so a handler the program has set stays. With the signal
    // ignored, a write to a closed pipe returns an error, which send() reports as false.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
    state_ = State::Starting;
    // The number goes with the thread through every step, so that work for one launch does not
    // touch the state of another.
    std::uint64_t generation = ++generation_;
    // The browser is forked from the reader thread, which lives exactly as long as it: the
    // kernel's parent-death signal follows the thread that forked.
    reader_ = std::thread([this, generation] { run(generation); });
}

// With --remote-debugging-pipe the browser reads messages from descriptor 3 and writes them to 4,
// which spawn() sets up; that switch and those numbers belong together.
std::vector<std::string> Browser::launchArguments(const std::string& executable, const std::string& profile) {
    std::vector<std::string> args = {executable,
                                     "--headless=new",
                                     "--remote-debugging-pipe",
                                     "--no-first-run",
                                     "--no-default-browser-check",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-extensions",
                                     "--disable-sync",
                                     "--disable-default-apps",
                                     "--disable-dev-shm-usage",
                                     "--disable-gpu",
                                     "--mute-audio",
                                     "--hide-scrollbars",
                                     "--password-store=basic",
                                     // Frames of other sites stay in their page's process, so the
                                     // page's request interception sees their requests too.
                                     "--disable-site-isolation-trials",
                                     // Every history step loads through the page's requests, and so is asked.
                                     "--disable-features=IsolateOrigins,site-per-process,BackForwardCache",
                                     "--user-data-dir=" + profile};
    // The sandbox needs an unprivileged user; as root the browser refuses to start with it.
    if (geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back("about:blank");
    return args;
}

bool Browser::spawn(std::uint64_t generation) {
    static std::once_flag swept;
    // Swept once per process, at the first launch.
    std::call_once(swept, removeStaleProfiles);

    std::string pattern = (temporaryFolder() / (kProfilePrefix + std::to_string(getpid()) + "-XXXXXX")).string();
    // mkdtemp replaces the X characters in place, so it needs a writable, NUL-ended copy.
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    if (!mkdtemp(folder.data())) return false;
    std::string profile = folder.data();

    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return false;
    }
    std::string executable;
    {
        std::lock_guard lock(mutex_);
        executable = executable_;
    }
    std::vector<std::string> args = launchArguments(executable, profile);
    std::vector<char*> argv;
    // The pointers lead into args, which must stay unchanged until exec. The array is built before
    // the fork because allocating memory in the child of a threaded process is not safe.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    pid_t parent = getpid();

    pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come, so the child
        // checks that its parent is still the same.
        if (getppid() != parent) _exit(127);
        // The child leads a group whose id is its own pid, so kill(-pid) reaches its helper
        // processes too.
        setpgid(0, 0);
        // The copies start at 10 so that filling 3 and 4 cannot overwrite a pipe end still needed:
        // if fromChild[1] were itself 3, dup2 of the input onto 3 would close it. dup2 also clears
        // close-on-exec, so 3 and 4 survive exec.
        int in = fcntl(toChild[0], F_DUPFD, 10), out = fcntl(fromChild[1], F_DUPFD, 10);
        if (in < 0 || out < 0 || dup2(in, 3) < 0 || dup2(out, 4) < 0) _exit(127);
        if (devNull >= 0) {
            dup2(devNull, 0);
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        // Closes the copies from 10 up and every other inherited descriptor, leaving 0 to 4.
        close_range(5, ~0u, 0);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (devNull >= 0) close(devNull);
    // The parent must drop the child's ends: while it held fromChild[1] open, read() would never
    // report the end of the pipe after the browser died.
    close(toChild[0]);
    close(fromChild[1]);
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        std::error_code ignored;
        std::filesystem::remove_all(profile, ignored);
        return false;
    }
    std::lock_guard lock(mutex_);
    // stop() may have run while the fork was under way, when pid_ was not yet set and it had
    // nothing to kill. The new process is then ended here and never published.
    if (generation != generation_ || stopping_) {
        kill(-pid, SIGKILL);
        // The group may not exist yet if the child has not reached setpgid, so the process is also
        // killed by its own id.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(toChild[1]);
        close(fromChild[0]);
        std::error_code ignored;
        std::filesystem::remove_all(profile, ignored);
        return false;
    }
    pid_ = pid;
    toBrowser_ = toChild[1];
    fromBrowser_ = fromChild[0];
    profile_ = profile;
    state_ = State::Up;
    // Wakes the calls that wait for the state to leave Starting.
    changed_.notify_all();
    return true;
}

void Browser::run(std::uint64_t generation) {
    if (!spawn(generation)) {
        fnd::log("web: the browser could not be started");
        ended(generation);
        return;
    }
    int fd;
    {
        std::lock_guard lock(mutex_);
        // The descriptor stays valid for the whole loop, since only ended() closes it and this
        // same thread runs that afterwards.
        fd = fromBrowser_;
    }
    std::string buffer;
    std::vector<char> chunk(1 << 16);
    for (;;) {
        ssize_t n = read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // The bytes kept from earlier reads hold no NUL, so the search can begin at the new ones;
        // a large message in many chunks is not scanned again each time.
        std::size_t from = buffer.size();
        buffer.append(chunk.data(), static_cast<std::size_t>(n));
        if (!takeMessages(buffer, from, generation)) {
            fnd::log("web: the browser sent an oversized message; it is ended");
            break;
        }
    }
    ended(generation);
}

bool Browser::takeMessages(std::string& buffer, std::size_t from, std::uint64_t generation) {
    std::size_t start = 0, end;
    // With "ab" left over and "c", NUL, "d" read, from is 2 and the NUL is found at 3: "abc" is
    // dispatched, start becomes 4 and "d" stays in the buffer.
    while ((end = buffer.find('\0', std::max(from, start))) != std::string::npos) {
        dispatch(buffer.substr(start, end - start), generation);
        start = end + 1;
    }
    buffer.erase(0, start);
    // Measured after the whole messages are taken out, so only an unfinished one counts towards
    // the limit.
    return buffer.size() <= kMaxMessageBytes;
}

bool Browser::readForTesting(const std::vector<std::string>& reads) {
    std::string buffer;
    for (const std::string& bytes : reads) {
        std::size_t from = buffer.size();
        buffer += bytes;
        if (!takeMessages(buffer, from, generation())) return false;
    }
    return true;
}

void Browser::dispatch(std::string&& text, std::uint64_t generation) {
    fnd::Value message = fnd::json::parse(text);
    if (!message.isDictionary() || (!message["id"].isNumber() && !message["method"].isString())) {
        fnd::log("web: the browser sent a malformed message; it is ended");
        std::lock_guard lock(mutex_);
        // Only kills; the reader then meets the end of the pipe and ended() does the cleaning up.
        // With no process, pid_ is -1 and nothing is signalled.
        if (generation == generation_ && pid_ > 0) kill(-pid_, SIGKILL);
        return;
    }
    if (message["id"].isNumber()) {
        std::int64_t id = message["id"].longLongValue();
        Answer answer{message["result"], message["error"]};
        // A reply with neither part counts as a success with an empty result.
        if (answer.error.isAbsent() && answer.result.isAbsent()) answer.result = fnd::Value::dictionary();
        std::unique_lock lock(mutex_);
        if (auto w = waiters_.find(id); w != waiters_.end()) {
            w->second->answer = std::move(answer);
            w->second->done = true;
            waiters_.erase(w);
            changed_.notify_all();
            return;
        }
        auto p = pending_.find(id);
        if (p == pending_.end()) return;   // a synchronous call that gave up waiting
        Callback callback = std::move(p->second);
        pending_.erase(p);
        // deliver() takes mutex_ itself, so it must be released first.
        lock.unlock();
        if (callback) deliver([callback, answer] { callback(answer); });
        return;
    }
    std::string method = message["method"].str();
    std::string sessionId = message["sessionId"].str();
    fnd::Value params = message["params"];
    if (sessionId.empty()) sessionId = params["sessionId"].str();
    if (method == "Page.javascriptDialogOpening") {
        std::lock_guard lock(mutex_);
        for (auto it = waiters_.begin(); it != waiters_.end();) {
            if (it->second->sessionId != sessionId) {
                ++it;
                continue;
            }
            // The waiters leave the table here, so an answer that comes after the dialog closes
            // finds no entry and is dropped. The event itself still goes on to the session's
            // handler below.
            it->second->answer = failure("a dialog is open");
            it->second->done = true;
            it = waiters_.erase(it);
        }
        changed_.notify_all();
    }
    // A paused navigation holds every later call of its page until it is decided: a page's
    // synchronous call must see it delivered first.
    bool holdsCalls = method == "Fetch.requestPaused" && params["resourceType"].str() == "Document";
    // A copy, because sessionId is moved into the task and the order in which the arguments are
    // evaluated is not fixed.
    std::string session = sessionId;
    deliver(
        [this, method = std::move(method), sessionId = std::move(sessionId), params] {
            auto it = handlers_.find(sessionId);
            if (it == handlers_.end()) return;
            EventHandler handler = it->second;   // a handler may remove itself
            handler(method, params);
        },
        holdsCalls ? session : std::string{});
}

void Browser::deliver(std::function<void()> task, const std::string& heldSession) {
    {
        std::lock_guard lock(mutex_);
        std::uint64_t seq = ++lastDelivery_;
        inbox_.push_back({seq, heldSession, std::move(task)});
        if (!heldSession.empty()) {
            for (auto& [id, waiter] : waiters_)
                if (waiter->sessionId == heldSession) waiter->deliverTo = seq;
            changed_.notify_all();
        }
    }
    // One turn is posted per message, but a synchronous call may have drained some already. If 5,
    // 6 and 7 are queued and it takes 5 and 6, the first turn runs 7 and the other two find the
    // queue empty.
    fnd::RunLoop::main().post([this] { deliverUpTo(0); });
}

void Browser::deliverUpTo(std::uint64_t seq) {
    // 0 delivers one message: each posted turn takes the oldest, so order holds whoever delivers.
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (inbox_.empty() || (seq != 0 && inbox_.front().seq > seq)) return;
            task = std::move(inbox_.front().task);
            inbox_.pop_front();
        }
        // Run without the lock, since a task may make calls or queue more work.
        task();
        if (seq == 0) return;
    }
}

void Browser::ended(std::uint64_t generation) {
    std::map<std::int64_t, Callback> pending;
    {
        std::lock_guard lock(mutex_);
        if (generation != generation_) return;
        if (pid_ > 0) {
            kill(-pid_, SIGKILL);
            kill(pid_, SIGKILL);
            // Reaped and forgotten under the one lock that other threads hold when they signal
            // pid_, so none can signal a process id the system has given to someone else.
            waitpid(pid_, nullptr, 0);
        }
        if (toBrowser_ >= 0) close(toBrowser_);
        if (fromBrowser_ >= 0) close(fromBrowser_);
        pid_ = toBrowser_ = fromBrowser_ = -1;
        if (!profile_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(profile_, ignored);
            profile_.clear();
        }
        state_ = State::Stopped;
        // Taken out under the lock and failed after it is released, because deliver() locks
        // mutex_. These failures are queued before the observers' task, so callbacks hear of the
        // end first.
        pending.swap(pending_);
        for (auto& [id, waiter] : waiters_) {
            waiter->answer = failure("the browser ended");
            waiter->done = true;
        }
        waiters_.clear();
        changed_.notify_all();
    }
    for (auto& entry : pending)
        if (Callback callback = entry.second)
            deliver([callback] { callback(failure("the browser ended")); });
    deliver([this] {
        // The loop walks a copy because an observer may add or drop observations. The count test
        // skips one dropped by an observer that ran before it; one added meanwhile is not called
        // this time.
        auto observers = terminationObservers_;
        for (auto& [token, observer] : observers)
            if (terminationObservers_.count(token)) observer();
    });
}

// Called with mutex_ held, which keeps ids unique across threads.
std::int64_t Browser::nextId() { return ++lastId_; }

bool Browser::send(const fnd::Value& message) {
    std::string text = fnd::json::write(message);
    text.push_back('\0');
    int fd;
    {
        std::lock_guard lock(mutex_);
        fd = toBrowser_;
    }
    if (fd < 0) return false;
    // Held for the whole message so that two partial writes cannot mix. It is a separate lock from
    // mutex_ because a write blocks when the pipe is full, and the reader needs mutex_ to go on
    // emptying the other pipe.
    std::lock_guard lock(writeMutex_);
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void Browser::call(const std::string& method, fnd::Value params, const std::string& sessionId, Callback callback) {
    start();
    std::int64_t id;
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(30), [this] { return state_ != State::Starting; });
        if (state_ != State::Up) {
            lock.unlock();
            if (callback) deliver([callback] { callback(failure("the browser is not running")); });
            return;
        }
        id = nextId();
        // Entered before sending, since the answer may arrive before sendCall() returns.
        pending_[id] = std::move(callback);
    }
    // On failure the reader sees the closed pipe and fails what is under way, this call included.
    sendCall(id, method, params, sessionId);
}

bool Browser::sendCall(std::int64_t id, const std::string& method, const fnd::Value& params,
                       const std::string& sessionId) {
    fnd::Value message = fnd::Value::dictionary({{"id", id}, {"method", method}, {"params", params ? params : fnd::Value::dictionary()}});
    if (!sessionId.empty()) message.set("sessionId", sessionId);
    if (send(message)) return true;
    std::lock_guard lock(mutex_);
    // A message may have been written in part, after which the stream cannot be used, so the
    // browser is ended.
    if (pid_ > 0) kill(-pid_, SIGKILL);
    return false;
}

Browser::Answer Browser::callSync(const std::string& method, fnd::Value params, const std::string& sessionId,
                                  double seconds) {
    start();
    // One deadline covers the launch, the wait for the answer and the time spent delivering
    // messages in between.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto waiter = std::make_shared<Waiter>();
    waiter->sessionId = sessionId;
    std::int64_t id;
    {
        std::unique_lock lock(mutex_);
        changed_.wait_until(lock, deadline, [this] { return state_ != State::Starting; });
        if (state_ != State::Up) return failure("the browser is not running");
        id = nextId();
        waiters_[id] = waiter;
        // A navigation of this page already waiting for the main thread holds the answer too.
        for (const Delivery& d : inbox_)
            if (!d.heldSession.empty() && d.heldSession == sessionId) waiter->deliverTo = d.seq;
    }
    if (!sendCall(id, method, params, sessionId)) {
        std::lock_guard lock(mutex_);
        waiters_.erase(id);
        return failure("the browser is not running");
    }
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!changed_.wait_until(lock, deadline, [&] { return waiter->done || waiter->deliverTo != 0; })) {
            // Without its entry a late answer is dropped by dispatch().
            waiters_.erase(id);
            return failure("no answer in time");
        }
        if (waiter->done) return waiter->answer;
        // Decided on this thread, in order, as the phone asks its delegate during a script.
        std::uint64_t upTo = waiter->deliverTo;
        // Cleared before unlocking, so that a navigation paused during the delivery can set it
        // again. With 4, 5 and 6 queued and 5 the paused navigation, 4 and 5 run here and 6 stays
        // for the main loop.
        waiter->deliverTo = 0;
        lock.unlock();
        deliverUpTo(upTo);
        lock.lock();
    }
}

void Browser::setSessionHandler(const std::string& sessionId, EventHandler handler) {
    handlers_[sessionId] = std::move(handler);
}

void Browser::removeSessionHandler(const std::string& sessionId) { handlers_.erase(sessionId); }

std::shared_ptr<void> Browser::addTerminationObserver(std::function<void()> observer) {
    std::uint64_t token = ++nextObserver_;
    terminationObservers_[token] = std::move(observer);
    // A shared_ptr made with a deleter runs it even for a null pointer, so the last copy of the
    // token removes the observer. It compares equal to null all the same, and must be dropped on
    // the main thread, as the map has no lock.
    return std::shared_ptr<void>(nullptr, [this, token](void*) { terminationObservers_.erase(token); });
}

void Browser::stop() {
    std::thread reader;
    {
        std::lock_guard lock(mutex_);
        // Covers a launch still in progress, which spawn() then abandons.
        stopping_ = true;
        if (pid_ > 0) kill(-pid_, SIGKILL);
        reader = std::move(reader_);
    }
    // Joined without the lock because the reader needs it in ended(). The kill closes the
    // browser's pipe ends, which lets the read loop finish.
    if (reader.joinable()) reader.join();
    std::lock_guard lock(mutex_);
    stopping_ = false;
}

}  // namespace web

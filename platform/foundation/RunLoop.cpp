#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace fnd {
namespace loop_internal {

// A delayed block or a timer's next firing, kept in fire-date order; ties go in scheduling order.
struct Entry {
    double date = 0;
    std::uint64_t seq = 0;
    bool inMap = false;
    bool oneShot = true;   // a delayed block runs once; a timer's entry is rescheduled
    Task task;
};

}  // namespace loop_internal

using loop_internal::Entry;

namespace {

using Key = std::pair<double, std::uint64_t>;

// Upper bound of turns run by one drain, so a block that keeps re-posting itself cannot hang
// runPending() or Clock::advance().
constexpr int kMaxDrainTurns = 10000;
// Longest single wait, so a huge time-out never overflows the clock's arithmetic.
constexpr double kMaxWaitSeconds = 3600.0;
// runUntil's condition may be made true by another thread without posting anything; look again
// this often.
constexpr double kConditionPollSeconds = 0.005;

std::atomic<bool> gManual{false};
std::atomic<double> gManualNow{0.0};

double realNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

struct LoopState {
    std::mutex m;
    std::condition_variable cv;
    std::deque<Task> posted;
    std::map<Key, std::shared_ptr<Entry>> timers;
    std::uint64_t nextSeq = 0;
    std::uint64_t generation = 0;   // bumped whenever work arrives, so a waiting loop wakes up
    bool stopRequested = false;
    std::vector<std::weak_ptr<Task>> turnEndObservers;
    std::thread::id mainThread;
};

// Never destroyed: worker threads may still post while static objects are torn down at exit.
LoopState& loopState() {
    static LoopState* s = new LoopState;
    return *s;
}

void scheduleLocked(LoopState& s, const std::shared_ptr<Entry>& e, double date) {
    if (e->inMap) s.timers.erase(Key{e->date, e->seq});
    e->date = date;
    e->seq = s.nextSeq++;
    e->inMap = true;
    s.timers.emplace(Key{date, e->seq}, e);
    ++s.generation;
    s.cv.notify_all();
}

void unscheduleLocked(LoopState& s, Entry& e) {
    if (!e.inMap) return;
    s.timers.erase(Key{e.date, e.seq});
    e.inMap = false;
}

// Takes the earliest entry due at `until` (and, when `seqLimit` is given, scheduled before it)
// out of the schedule. Returns what to run; `holder` keeps the entry alive outside the lock.
Task takeDue(LoopState& s, double until, std::uint64_t seqLimit, std::shared_ptr<Entry>& holder,
             bool moveClock) {
    std::lock_guard<std::mutex> lock(s.m);
    if (s.timers.empty()) return nullptr;
    auto it = s.timers.begin();
    if (it->first.first > until || it->first.second >= seqLimit) return nullptr;
    holder = it->second;
    s.timers.erase(it);
    holder->inMap = false;
    if (moveClock && holder->date > gManualNow.load()) gManualNow.store(holder->date);
    if (holder->oneShot) return std::move(holder->task);
    return holder->task;
}

void runTurnEndObservers() {
    LoopState& s = loopState();
    std::vector<std::weak_ptr<Task>> observers;
    {
        std::lock_guard<std::mutex> lock(s.m);
        auto& list = s.turnEndObservers;
        list.erase(std::remove_if(list.begin(), list.end(), [](auto& w) { return w.expired(); }),
                   list.end());
        observers = list;
    }
    // Locked one at a time: an observer dropped by an earlier one is not called.
    for (auto& weak : observers)
        if (auto observer = weak.lock()) (*observer)();
}

// One turn: the blocks posted before it began, in order; the timers due when it began, in
// fire-date order; then the turn-end observers. Returns how many blocks and timers ran.
int runTurn() {
    LoopState& s = loopState();
    int ran = 0;
    std::size_t count;
    std::uint64_t seqLimit;
    {
        std::lock_guard<std::mutex> lock(s.m);
        count = s.posted.size();
        seqLimit = s.nextSeq;
    }
    // One at a time, so a nested run loop started by a block keeps the order.
    for (std::size_t i = 0; i < count; ++i) {
        Task task;
        {
            std::lock_guard<std::mutex> lock(s.m);
            if (s.posted.empty()) break;
            task = std::move(s.posted.front());
            s.posted.pop_front();
        }
        task();
        ++ran;
    }
    const double now = Clock::now();
    for (;;) {
        std::shared_ptr<Entry> holder;
        Task task = takeDue(s, now, seqLimit, holder, false);
        if (!holder) break;
        if (task) {
            task();
            ++ran;
        }
    }
    runTurnEndObservers();
    return ran;
}

bool hasReadyWork() {
    LoopState& s = loopState();
    std::lock_guard<std::mutex> lock(s.m);
    return !s.posted.empty() ||
           (!s.timers.empty() && s.timers.begin()->first.first <= Clock::now());
}

// Runs turns until nothing is ready.
int drain() {
    int total = 0;
    for (int turn = 0; turn < kMaxDrainTurns; ++turn) {
        int ran = runTurn();
        total += ran;
        if (ran == 0 && !hasReadyWork()) break;
    }
    return total;
}

// Sleeps until a block is posted, a timer is scheduled, stop() is called, the next real timer is
// due or `maxWait` passes.
void waitForWork(double maxWait) {
    LoopState& s = loopState();
    std::unique_lock<std::mutex> lock(s.m);
    if (s.stopRequested || !s.posted.empty()) return;
    double wait = maxWait;
    if (!s.timers.empty()) {
        double untilTimer = s.timers.begin()->first.first - Clock::now();
        if (untilTimer <= 0) return;
        // On the manual clock a future timer only falls due through advance().
        if (!gManual.load()) wait = std::min(wait, untilTimer);
    }
    const std::uint64_t generation = s.generation;
    s.cv.wait_for(lock, std::chrono::duration<double>(wait),
                  [&] { return s.generation != generation || s.stopRequested; });
}

class CancelImpl final : public Cancelable {
public:
    void cancel() override {
        cancelled_.store(true);
        Task dropped;   // released outside the lock: it may own objects that post in their destructor
        if (auto e = entry.lock()) {
            LoopState& s = loopState();
            std::lock_guard<std::mutex> lock(s.m);
            unscheduleLocked(s, *e);
            dropped = std::move(e->task);
        }
    }
    bool isCancelled() const override { return cancelled_.load(); }
    std::weak_ptr<Entry> entry;
private:
    std::atomic<bool> cancelled_{false};
};

// Schedules `task` after `delay` seconds of the clock. When `hop` is set, the due entry hands the
// block to it (another queue) instead of running it on the main thread; a cancel before the block
// runs still stops it.
CancelableRef scheduleAfter(double delay, Task task, std::function<void(Task)> hop) {
    auto cancel = std::make_shared<CancelImpl>();
    auto e = std::make_shared<Entry>();
    cancel->entry = e;
    Task guarded = [cancel, task = std::move(task)] {
        if (!cancel->isCancelled()) task();
    };
    if (hop)
        e->task = [hop = std::move(hop), guarded = std::move(guarded)] { hop(guarded); };
    else
        e->task = std::move(guarded);
    LoopState& s = loopState();
    std::lock_guard<std::mutex> lock(s.m);
    scheduleLocked(s, e, Clock::now() + std::max(0.0, delay));
    return cancel;
}

// The process's initial thread is the main thread, even if a worker happens to reach the run
// loop first.
[[maybe_unused]] const bool gMainThreadMarked = (RunLoop::main(), true);

}  // namespace

// ---- Clock

double Clock::now() { return gManual.load() ? gManualNow.load() : realNow(); }

void Clock::useManual(double start) {
    gManualNow.store(start);
    gManual.store(true);
}

bool Clock::isManual() { return gManual.load(); }

void Clock::advance(double seconds) {
    assert(isManual() && "Clock::advance needs the manual clock");
    assert(RunLoop::isMainThread() && "Clock::advance runs timers on the main thread");
    if (!isManual()) return;
    LoopState& s = loopState();
    const double target = gManualNow.load() + std::max(0.0, seconds);
    for (;;) {
        std::shared_ptr<Entry> holder;
        Task task = takeDue(s, target, UINT64_MAX, holder, true);
        if (!holder) break;
        if (task) task();
        // What the block posted runs at its fire date, as it would between two real firings.
        drain();
    }
    {
        std::lock_guard<std::mutex> lock(s.m);
        if (target > gManualNow.load()) gManualNow.store(target);
    }
    drain();
}

// ---- RunLoop

RunLoop& RunLoop::main() {
    static RunLoop* instance = [] {
        loopState().mainThread = std::this_thread::get_id();
        return new RunLoop;
    }();
    return *instance;
}

bool RunLoop::isMainThread() {
    main();
    return loopState().mainThread == std::this_thread::get_id();
}

void RunLoop::post(Task task) {
    LoopState& s = loopState();
    std::lock_guard<std::mutex> lock(s.m);
    s.posted.push_back(std::move(task));
    ++s.generation;
    s.cv.notify_all();
}

CancelableRef RunLoop::postAfter(double delay, Task task) {
    return scheduleAfter(delay, std::move(task), nullptr);
}

void RunLoop::run() {
    assert(isMainThread() && "the main run loop runs on the main thread");
    LoopState& s = loopState();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(s.m);
            if (s.stopRequested) {
                s.stopRequested = false;
                return;
            }
        }
        runTurn();
        waitForWork(kMaxWaitSeconds);
    }
}

void RunLoop::stop() {
    LoopState& s = loopState();
    std::lock_guard<std::mutex> lock(s.m);
    s.stopRequested = true;
    ++s.generation;
    s.cv.notify_all();
}

bool RunLoop::runUntil(const std::function<bool()>& condition, double realSeconds) {
    assert(isMainThread() && "the main run loop runs on the main thread");
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(std::clamp(realSeconds, 0.0, 1e6)));
    // A wake-up only to look at the condition again runs no turn.
    bool firstTurn = true;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (firstTurn || hasReadyWork()) runTurn();
        firstTurn = false;
        if (condition()) return true;
        double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left > 0) waitForWork(std::min(left, kConditionPollSeconds));
    }
    return true;
}

int RunLoop::runPending() {
    assert(isMainThread() && "the main run loop runs on the main thread");
    return drain();
}

std::shared_ptr<void> RunLoop::addTurnEndObserver(Task observer) {
    auto token = std::make_shared<Task>(std::move(observer));
    LoopState& s = loopState();
    std::lock_guard<std::mutex> lock(s.m);
    s.turnEndObservers.push_back(token);
    return token;
}

// ---- Timer

struct Timer::State {
    double interval = 0;
    bool repeats = false;
    bool valid = true;
    std::function<void(Timer&)> block;
    std::shared_ptr<Entry> entry;
};

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats,
                                        std::function<void(Timer&)> block) {
    auto state = std::make_shared<State>();
    // As on the phone, a repeating timer fires at most every 0.1 ms.
    state->interval = repeats ? std::max(interval, 0.0001) : std::max(interval, 0.0);
    state->repeats = repeats;
    state->block = std::move(block);
    state->entry = std::make_shared<Entry>();
    state->entry->oneShot = false;
    auto timer = std::make_shared<Timer>(state);
    // The run loop holds the timer through this block until it is invalidated.
    state->entry->task = [timer] {
        State& st = *timer->state_;
        LoopState& s = loopState();
        std::function<void(Timer&)> blockCopy;   // the block may invalidate the timer
        {
            std::lock_guard<std::mutex> lock(s.m);
            if (!st.valid) return;
            blockCopy = st.block;
        }
        if (blockCopy) blockCopy(*timer);
        {
            std::lock_guard<std::mutex> lock(s.m);
            if (!st.valid) return;
            if (st.repeats) {
                // A block that set a new fire date keeps it.
                if (!st.entry->inMap) {
                    double next = st.entry->date + st.interval;
                    const double now = Clock::now();
                    // Firings missed while the real loop was busy are skipped, not bunched.
                    if (next <= now) next += std::ceil((now - next) / st.interval) * st.interval;
                    if (next <= now) next += st.interval;
                    scheduleLocked(s, st.entry, next);
                }
                return;
            }
        }
        timer->invalidate();
    };
    LoopState& s = loopState();
    std::lock_guard<std::mutex> lock(s.m);
    scheduleLocked(s, state->entry, Clock::now() + state->interval);
    return timer;
}

void Timer::invalidate() {
    // Released outside the lock; releasing the run loop's hold may destroy this timer, so nothing
    // touches `this` after them.
    Task runLoopHold;
    std::function<void(Timer&)> block;
    LoopState& s = loopState();
    std::lock_guard<std::mutex> lock(s.m);
    if (!state_->valid) return;
    state_->valid = false;
    if (state_->entry) {
        unscheduleLocked(s, *state_->entry);
        runLoopHold = std::move(state_->entry->task);
    }
    block = std::move(state_->block);
}

bool Timer::isValid() const {
    std::lock_guard<std::mutex> lock(loopState().m);
    return state_->valid;
}

double Timer::fireDate() const {
    std::lock_guard<std::mutex> lock(loopState().m);
    return state_->entry ? state_->entry->date : 0.0;
}

void Timer::setFireDate(double date) {
    LoopState& s = loopState();
    std::lock_guard<std::mutex> lock(s.m);
    if (state_->valid && state_->entry) scheduleLocked(s, state_->entry, date);
}

double Timer::timeInterval() const { return state_->interval; }

void Timer::fire() {
    std::function<void(Timer&)> block;
    {
        std::lock_guard<std::mutex> lock(loopState().m);
        if (!state_->valid) return;
        block = state_->block;
    }
    if (block) block(*this);
    if (!state_->repeats) invalidate();
}

// ---- Worker pool and dispatch queues

namespace {

// Grows while every worker is busy, so blocks that wait for each other cannot starve it.
constexpr int kMaxWorkers = 64;
// How long process exit waits for running blocks before leaving their threads behind.
constexpr double kShutdownGraceSeconds = 5.0;

struct Pool {
    std::mutex m;
    std::condition_variable cv;
    std::condition_variable exited;
    std::deque<Task> tasks;
    int idle = 0;
    int live = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
};

void workerMain(Pool& p) {
    std::unique_lock<std::mutex> lock(p.m);
    for (;;) {
        ++p.idle;
        p.cv.wait(lock, [&] { return p.stopping || !p.tasks.empty(); });
        --p.idle;
        if (p.stopping) break;
        Task task = std::move(p.tasks.front());
        p.tasks.pop_front();
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
    }
    --p.live;
    p.exited.notify_all();
}

// Joins the workers at exit. Blocks not yet started are dropped; the pool itself is never freed,
// so a worker still running after the grace period touches only live memory.
struct PoolShutdown {
    Pool* pool;
    ~PoolShutdown() {
        std::vector<std::thread> threads;
        bool allExited;
        {
            std::unique_lock<std::mutex> lock(pool->m);
            pool->stopping = true;
            pool->cv.notify_all();
            allExited = pool->exited.wait_for(lock, std::chrono::duration<double>(kShutdownGraceSeconds),
                                              [&] { return pool->live == 0; });
            threads.swap(pool->threads);
        }
        for (auto& t : threads) allExited ? t.join() : t.detach();
    }
};

Pool& pool() {
    static Pool* p = new Pool;
    static PoolShutdown shutdown{p};
    return *p;
}

void submit(Task task) {
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.m);
    if (p.stopping) return;
    p.tasks.push_back(std::move(task));
    if (p.idle < static_cast<int>(p.tasks.size()) && p.live < kMaxWorkers) {
        ++p.live;
        try {
            p.threads.emplace_back(workerMain, std::ref(p));
        } catch (const std::system_error&) {
            // Out of threads: the workers already running take the block later.
            --p.live;
            if (p.live == 0) throw;
        }
    }
    p.cv.notify_one();
}

// The queue whose block the calling thread is running.
thread_local const void* tCurrentQueue = nullptr;

struct CurrentQueueScope {
    explicit CurrentQueueScope(const void* queue) : previous(tCurrentQueue) { tCurrentQueue = queue; }
    ~CurrentQueueScope() { tCurrentQueue = previous; }
    const void* previous;
};

// Hands `task` to `dispatch` and waits until it has run.
void dispatchAndWait(const std::function<void(Task)>& dispatch, Task& task) {
    struct Done {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    dispatch([done, &task] {
        task();
        std::lock_guard<std::mutex> lock(done->m);
        done->done = true;
        done->cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(done->m);
    done->cv.wait(lock, [&] { return done->done; });
}

class MainDispatchQueue final : public DispatchQueue {
public:
    void async(Task task) override { RunLoop::main().post(std::move(task)); }
    void sync(Task task) override {
        // The main thread would wait for itself.
        assert(!RunLoop::isMainThread() && "sync on the main queue from the main thread deadlocks");
        dispatchAndWait([](Task t) { RunLoop::main().post(std::move(t)); }, task);
    }
    CancelableRef asyncAfter(double delay, Task task) override {
        return RunLoop::main().postAfter(delay, std::move(task));
    }
    const std::string& label() const override { return label_; }
    bool isCurrent() const override { return RunLoop::isMainThread(); }
private:
    std::string label_ = "main";
};

class GlobalDispatchQueue final : public DispatchQueue {
public:
    void async(Task task) override {
        submit([this, task = std::move(task)] {
            CurrentQueueScope scope(this);
            task();
        });
    }
    // Blocks of a concurrent queue need no turn: sync runs on the calling thread.
    void sync(Task task) override {
        CurrentQueueScope scope(this);
        task();
    }
    CancelableRef asyncAfter(double delay, Task task) override {
        return scheduleAfter(delay, std::move(task), [this](Task t) { async(std::move(t)); });
    }
    const std::string& label() const override { return label_; }
    bool isCurrent() const override { return tCurrentQueue == this; }
private:
    std::string label_ = "global";
};

// A serial queue is a strand over the pool: at most one worker drains it at a time, in FIFO order.
struct SerialState {
    explicit SerialState(std::string l) : label(std::move(l)) {}
    std::mutex m;
    std::deque<Task> tasks;
    bool draining = false;
    const std::string label;
};

void drainSerial(const std::shared_ptr<SerialState>& s) {
    CurrentQueueScope scope(s.get());
    for (;;) {
        Task task;
        {
            std::lock_guard<std::mutex> lock(s->m);
            if (s->tasks.empty()) {
                s->draining = false;
                return;
            }
            task = std::move(s->tasks.front());
            s->tasks.pop_front();
        }
        task();
    }
}

void serialAsync(const std::shared_ptr<SerialState>& s, Task task) {
    bool start;
    {
        std::lock_guard<std::mutex> lock(s->m);
        s->tasks.push_back(std::move(task));
        start = !s->draining;
        s->draining = true;
    }
    if (start) submit([s] { drainSerial(s); });
}

class SerialDispatchQueue final : public DispatchQueue {
public:
    explicit SerialDispatchQueue(std::string label)
        : state_(std::make_shared<SerialState>(std::move(label))) {}
    void async(Task task) override { serialAsync(state_, std::move(task)); }
    void sync(Task task) override {
        assert(!isCurrent() && "sync on the serial queue one is running on deadlocks");
        auto s = state_;
        dispatchAndWait([s](Task t) { serialAsync(s, std::move(t)); }, task);
    }
    CancelableRef asyncAfter(double delay, Task task) override {
        auto s = state_;
        return scheduleAfter(delay, std::move(task), [s](Task t) { serialAsync(s, std::move(t)); });
    }
    const std::string& label() const override { return state_->label; }
    bool isCurrent() const override { return tCurrentQueue == state_.get(); }
private:
    std::shared_ptr<SerialState> state_;
};

}  // namespace

QueueRef DispatchQueue::mainQueue() {
    static auto* queue = new QueueRef(std::make_shared<MainDispatchQueue>());
    return *queue;
}

QueueRef DispatchQueue::global() {
    static auto* queue = new QueueRef(std::make_shared<GlobalDispatchQueue>());
    return *queue;
}

QueueRef DispatchQueue::serial(std::string label) {
    return std::make_shared<SerialDispatchQueue>(std::move(label));
}

// ---- Semaphore

namespace {
std::chrono::duration<double> boundedWait(double seconds) {
    return std::chrono::duration<double>(std::min(seconds, 1e6));
}
}  // namespace

struct Semaphore::State {
    std::mutex m;
    std::condition_variable cv;
    long value = 0;
};

Semaphore::Semaphore(long value) : state_(std::make_unique<State>()) { state_->value = value; }
Semaphore::~Semaphore() = default;

void Semaphore::signal() {
    std::lock_guard<std::mutex> lock(state_->m);
    ++state_->value;
    state_->cv.notify_one();
}

bool Semaphore::wait(double realSeconds) {
    std::unique_lock<std::mutex> lock(state_->m);
    auto available = [&] { return state_->value > 0; };
    if (realSeconds < 0)
        state_->cv.wait(lock, available);
    else if (!state_->cv.wait_for(lock, boundedWait(realSeconds), available))
        return false;
    --state_->value;
    return true;
}

// ---- Group

struct Group::State {
    std::mutex m;
    std::condition_variable cv;
    long count = 0;
    std::vector<std::pair<QueueRef, Task>> notifications;

    static void leave(const std::shared_ptr<State>& s) {
        std::vector<std::pair<QueueRef, Task>> ready;
        {
            std::lock_guard<std::mutex> lock(s->m);
            assert(s->count > 0 && "Group::leave without enter");
            if (s->count <= 0) return;
            if (--s->count > 0) return;
            ready.swap(s->notifications);
            s->cv.notify_all();
        }
        for (auto& [queue, task] : ready) queue->async(std::move(task));
    }
};

Group::Group() : state_(std::make_shared<State>()) {}
Group::~Group() = default;

void Group::enter() {
    std::lock_guard<std::mutex> lock(state_->m);
    ++state_->count;
}

void Group::leave() { State::leave(state_); }

void Group::async(const QueueRef& queue, Task task) {
    enter();
    auto s = state_;
    (queue ? queue : DispatchQueue::mainQueue())->async([s, task = std::move(task)] {
        task();
        State::leave(s);
    });
}

void Group::notify(const QueueRef& queue, Task task) {
    QueueRef target = queue ? queue : DispatchQueue::mainQueue();
    {
        std::lock_guard<std::mutex> lock(state_->m);
        if (state_->count > 0) {
            state_->notifications.emplace_back(std::move(target), std::move(task));
            return;
        }
    }
    target->async(std::move(task));
}

bool Group::wait(double realSeconds) {
    std::unique_lock<std::mutex> lock(state_->m);
    auto empty = [&] { return state_->count == 0; };
    if (realSeconds < 0) {
        state_->cv.wait(lock, empty);
        return true;
    }
    return state_->cv.wait_for(lock, boundedWait(realSeconds), empty);
}

// ---- Operation

void Operation::start() {
    if (finished_.load()) {
        auto hook = std::move(finishHook_);
        if (hook) hook();
        return;
    }
    if (cancelled_.load()) {
        markFinished();
        return;
    }
    executing_.store(true);
    main();
    markFinished();
}

void Operation::cancel() { cancelled_.store(true); }

void Operation::markFinished() {
    if (finished_.exchange(true)) return;
    executing_.store(false);
    if (!completionCalled_.exchange(true)) {
        // Released once run: the block often captures the operation.
        auto completion = std::move(completionBlock);
        completionBlock = nullptr;
        if (completion) completion();
    }
    // Last: freeing the slot may release the queue's hold on this operation.
    auto hook = std::move(finishHook_);
    finishHook_ = nullptr;
    if (hook) hook();
}

// ---- OperationQueue

namespace {

constexpr int kDefaultMaxConcurrentOperations = 64;

class BlockOperation final : public Operation {
public:
    explicit BlockOperation(Task block) : block_(std::move(block)) {}
    void main() override {
        if (block_) block_();
    }
private:
    Task block_;
};

}  // namespace

struct OperationQueue::State {
    std::mutex m;
    std::condition_variable cv;
    std::deque<OperationRef> waiting;
    std::vector<OperationRef> inFlight;   // started and not yet finished
    int maxConcurrent = kDefaultMaxConcurrentOperations;
    bool onMain = false;

    // Starts waiting operations, in order, while slots are free.
    static void pump(const std::shared_ptr<State>& s) {
        std::vector<OperationRef> toStart;
        {
            std::lock_guard<std::mutex> lock(s->m);
            while (!s->waiting.empty() && static_cast<int>(s->inFlight.size()) < s->maxConcurrent) {
                s->inFlight.push_back(s->waiting.front());
                toStart.push_back(std::move(s->waiting.front()));
                s->waiting.pop_front();
            }
        }
        for (auto& op : toStart) {
            std::weak_ptr<State> weak = s;
            const Operation* raw = op.get();
            setFinishHook(*op, [weak, raw] {
                if (auto state = weak.lock()) finished(state, raw);
            });
            Task run = [op] { op->start(); };
            if (s->onMain)
                RunLoop::main().post(std::move(run));
            else
                submit(std::move(run));
        }
    }

    static void finished(const std::shared_ptr<State>& s, const Operation* op) {
        OperationRef released;   // dropped outside the lock
        {
            std::lock_guard<std::mutex> lock(s->m);
            auto it = std::find_if(s->inFlight.begin(), s->inFlight.end(),
                                   [op](const OperationRef& o) { return o.get() == op; });
            if (it != s->inFlight.end()) {
                released = std::move(*it);
                s->inFlight.erase(it);
            }
            s->cv.notify_all();
        }
        pump(s);
    }
};

OperationQueue::OperationQueue() : state_(std::make_shared<State>()) {}
OperationQueue::~OperationQueue() = default;

std::shared_ptr<OperationQueue> OperationQueue::mainQueue() {
    static auto* queue = new std::shared_ptr<OperationQueue>([] {
        auto q = std::make_shared<OperationQueue>();
        q->state_->onMain = true;
        return q;
    }());
    return *queue;
}

void OperationQueue::setMaxConcurrentOperationCount(int n) {
    {
        std::lock_guard<std::mutex> lock(state_->m);
        state_->maxConcurrent = n > 0 ? n : kDefaultMaxConcurrentOperations;
    }
    State::pump(state_);
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard<std::mutex> lock(state_->m);
    return state_->maxConcurrent;
}

void OperationQueue::addOperation(OperationRef op) {
    if (!op || op->isFinished()) return;
    {
        std::lock_guard<std::mutex> lock(state_->m);
        state_->waiting.push_back(std::move(op));
    }
    State::pump(state_);
}

void OperationQueue::addOperation(Task block) {
    addOperation(std::make_shared<BlockOperation>(std::move(block)));
}

void OperationQueue::cancelAllOperations() {
    std::vector<OperationRef> all;
    {
        std::lock_guard<std::mutex> lock(state_->m);
        all.assign(state_->inFlight.begin(), state_->inFlight.end());
        all.insert(all.end(), state_->waiting.begin(), state_->waiting.end());
    }
    for (auto& op : all) op->cancel();
}

std::size_t OperationQueue::operationCount() const {
    std::lock_guard<std::mutex> lock(state_->m);
    return state_->waiting.size() + state_->inFlight.size();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    assert(!(state_->onMain && RunLoop::isMainThread()) &&
           "waiting on the main operation queue from the main thread deadlocks");
    std::unique_lock<std::mutex> lock(state_->m);
    state_->cv.wait(lock, [&] { return state_->waiting.empty() && state_->inFlight.empty(); });
}

}  // namespace fnd

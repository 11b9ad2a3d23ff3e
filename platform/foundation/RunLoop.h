// The main run loop, the one clock, timers and queues.
//
// The main thread runs the run loop; everything posted to the main queue runs there, in the order
// posted. There is one clock for everything (timers, delayed blocks, animations, HTTP time-outs):
// real in the application, manual in tests, where advancing it fires everything due, in order of
// fire date, without waiting. Serial queues and operation queues run on worker threads.
//
// What runs where:
// - Timers and delayed blocks always fire on the main thread, whichever thread scheduled them.
//   Blocks due at the same date fire in the order they were scheduled. A delayed block for another
//   queue (asyncAfter) waits on the clock, then is handed to its queue.
// - A turn of the main loop runs the blocks posted before it began, then the timers due, then the
//   turn-end observers. On the manual clock a timer is due once its date is not after now(), so
//   runPending() fires a zero-delay block but only advance() reaches later dates.
// - Worker threads form one pool that grows while every worker is busy (up to 64), so blocks that
//   wait for each other do not starve it. A serial queue is a strand over that pool. Workers are
//   joined at process exit; blocks not yet started then are dropped.
// - sync() on the main queue from the main thread, or on a serial queue from its own block,
//   deadlocks as on the phone; debug builds assert instead.
#pragma once

#include "platform/foundation/Value.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace fnd {

using Task = std::function<void()>;

// The clock. Seconds since 1970 as a double.
class Clock {
public:
    static double now();
    // Switches to the manual clock, starting at `start` (default: a fixed day in 2026). Tests call
    // this once before anything else runs.
    static void useManual(double start = 1797000000.0);
    static bool isManual();
    // Manual clock only: moves the clock forward by `seconds`, running on the calling (main)
    // thread every timer and delayed block that falls due, in order of fire date, each seeing
    // now() equal to its own fire date; then runs what became ready on the main queue.
    static void advance(double seconds);
};

// Handle of a delayed block or timer firing; cancelling it before it runs means it never runs.
class Cancelable {
public:
    virtual ~Cancelable() = default;
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
};
using CancelableRef = std::shared_ptr<Cancelable>;

class RunLoop {
public:
    // The main run loop. The thread that first calls main() is the main thread; the run loop's
    // own static initialisation makes that the process's initial thread.
    static RunLoop& main();
    static bool isMainThread();

    // Posts a block to run on the main thread on a later turn. Safe from any thread.
    void post(Task task);
    // Runs the block on the main thread after `delay` seconds of the clock. Safe from any thread.
    CancelableRef postAfter(double delay, Task task);

    // Runs until stop() (the application). Blocks between turns until work arrives or a timer is
    // due on the real clock.
    void run();
    void stop();
    // Runs turns until the condition holds or `realSeconds` of real time have passed; returns the
    // condition's final value. Tests use it to wait for network completions. The condition is
    // checked after every turn and every few milliseconds, so another thread may make it true.
    bool runUntil(const std::function<bool()>& condition, double realSeconds = 10.0);
    // Runs what is ready now (posted blocks, due timers) without waiting; returns how many ran.
    int runPending();

    // Called at the end of every turn, after the posted blocks of that turn (the UI's layout and
    // display passes hook in here). Returns a token; dropping it removes the observer.
    std::shared_ptr<void> addTurnEndObserver(Task observer);
};

// A timer on the main run loop's clock.
class Timer : public Object {
public:
    // Fires `block` after `interval` seconds, and every `interval` after that when `repeats`.
    // The run loop holds the timer until it is invalidated (or fires once when not repeating).
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats,
                                            std::function<void(Timer&)> block);
    void invalidate();
    bool isValid() const;
    double fireDate() const;          // clock time of the next firing
    void setFireDate(double date);
    double timeInterval() const;
    void fire();                      // fires now; a non-repeating timer is then invalidated
    Value userInfo;

    struct State;
    explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}
private:
    std::shared_ptr<State> state_;
};
using TimerRef = std::shared_ptr<Timer>;

// Dispatch queues: the main queue, global concurrent queues and named serial queues.
class DispatchQueue {
public:
    static std::shared_ptr<DispatchQueue> mainQueue();
    static std::shared_ptr<DispatchQueue> global();   // concurrent, worker threads; sync runs inline
    static std::shared_ptr<DispatchQueue> serial(std::string label);
    virtual ~DispatchQueue() = default;
    virtual void async(Task task) = 0;
    // Waits for the block; calling sync on the queue one is running on deadlocks, as on the phone.
    virtual void sync(Task task) = 0;
    virtual CancelableRef asyncAfter(double delay, Task task) = 0;   // delay on the clock
    virtual const std::string& label() const = 0;
    // True when the calling thread is running a block of this queue.
    virtual bool isCurrent() const = 0;
};
using QueueRef = std::shared_ptr<DispatchQueue>;

// Once-only initialisation, as dispatch_once.
using OnceFlag = std::once_flag;

class Semaphore {
public:
    explicit Semaphore(long value = 0);
    ~Semaphore();
    void signal();
    // Waits up to `realSeconds` of real time (negative: for ever); false on time-out.
    bool wait(double realSeconds = -1);
    struct State;
private:
    std::unique_ptr<State> state_;
};

class Group {
public:
    Group();
    ~Group();
    void enter();
    void leave();
    void async(const QueueRef& queue, Task task);
    void notify(const QueueRef& queue, Task task);
    bool wait(double realSeconds = -1);
    struct State;
private:
    std::shared_ptr<State> state_;
};

// An operation for an operation queue. Subclasses override main(); asynchronous operations
// override start() (finishing at once when cancelled), set executing and call markFinished() when
// done, from any thread. A cancelled operation that has not started never runs main().
class Operation : public Object {
public:
    virtual void start();
    virtual void main() {}
    virtual void cancel();
    bool isCancelled() const { return cancelled_; }
    bool isExecuting() const { return executing_; }
    bool isFinished() const { return finished_; }
    // Runs on the thread that finishes the operation, once.
    std::function<void()> completionBlock;
protected:
    void setExecuting(bool v) { executing_ = v; }
    void markFinished();
private:
    friend class OperationQueue;
    std::atomic<bool> cancelled_{false}, executing_{false}, finished_{false};
    std::atomic<bool> completionCalled_{false};
    // Set by the queue that starts the operation: frees its slot once the operation finishes.
    std::function<void()> finishHook_;
};
using OperationRef = std::shared_ptr<Operation>;

// Starts operations in the order added, on worker threads (the main queue: on the main run loop),
// never more at once than the maximum (default 64). An operation holds its slot from start until
// it is finished. Destroying a queue drops the operations it has not started.
class OperationQueue {
public:
    OperationQueue();
    ~OperationQueue();
    static std::shared_ptr<OperationQueue> mainQueue();
    void setMaxConcurrentOperationCount(int n);
    int maxConcurrentOperationCount() const;
    void addOperation(OperationRef op);
    void addOperation(Task block);
    void cancelAllOperations();
    std::size_t operationCount() const;
    void waitUntilAllOperationsAreFinished();
    struct State;
private:
    static void setFinishHook(Operation& op, std::function<void()> hook) { op.finishHook_ = std::move(hook); }
    std::shared_ptr<State> state_;
};

}  // namespace fnd


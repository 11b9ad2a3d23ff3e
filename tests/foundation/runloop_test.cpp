/*
 * Exercises timers, the main run loop, dispatch queues, semaphores, groups and operation queues.
 * Timer dates run on a manual clock: Clock::advance moves it and fires what falls due on the way,
 * so timing checks are exact and need no sleeping. Work posted to the main queue runs only while
 * the test drives the loop, through runPending, runUntil, run or an advance. Tests with worker
 * threads hold them at semaphores or wait for them with an empty sync, a join or a bounded
 * runUntil before reading results.
 */
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace fnd;

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::useManual();
        // The clock's reading need not be zero here, so the tests measure from this point.
        start = Clock::now();
    }
    // Seconds since the test began, as a fired block sees them.
    double elapsed() const { return Clock::now() - start; }
    double start = 0;
};

// A block for a worker thread that records into a shared list.
struct Recorder {
    std::mutex m;
    std::vector<std::string> events;
    void add(std::string e) {
        std::lock_guard<std::mutex> lock(m);
        events.push_back(std::move(e));
    }
    // Returns a copy made under the lock, so the caller can compare it while workers go on adding.
    std::vector<std::string> snapshot() {
        std::lock_guard<std::mutex> lock(m);
        return events;
    }
};

// Raises `peak` to `value` if higher, safe against a racing thread writing a lower value.
void raisePeak(std::atomic<int>& peak, int value) {
    int seen = peak.load();
    // A failed exchange loads the current peak into seen, and the test is made again. With value 3
    // and seen 2, if another thread stores 4 first, the exchange fails, seen becomes 4 and the
    // loop ends without lowering it.
    while (value > seen && !peak.compare_exchange_weak(seen, value)) {}
}

TEST_F(RunLoopTest, TimersFireAtTheirDatesOncePerIntervalPassed) {
    std::vector<double> oneShot, repeating, stopsItself;
    auto a = Timer::scheduled(2.5, false, [&](Timer&) { oneShot.push_back(elapsed()); });
    auto b = Timer::scheduled(1, true, [&](Timer&) { repeating.push_back(elapsed()); });
    auto c = Timer::scheduled(1, true, [&](Timer& t) {
        stopsItself.push_back(elapsed());
        // Invalidated from inside its own block, the timer must not be scheduled again, so there
        // is no firing at 3.
        if (stopsItself.size() == 2) t.invalidate();
    });

    Clock::advance(3.5);
    EXPECT_EQ(oneShot, (std::vector<double>{2.5}));
    // One advance fires the timer once for each interval, and the clock stands at each fire date
    // during the block: 1, 2 and 3, not 3.5 three times.
    EXPECT_EQ(repeating, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(stopsItself, (std::vector<double>{1, 2}));
    EXPECT_FALSE(a->isValid());
    EXPECT_TRUE(b->isValid());
    EXPECT_FALSE(c->isValid());
    // The last firing was at 3, so the next date is 4, although the clock stands at 3.5.
    EXPECT_DOUBLE_EQ(b->fireDate() - start, 4);
    EXPECT_DOUBLE_EQ(elapsed(), 3.5);

    b->invalidate();
    Clock::advance(10);
    EXPECT_EQ(repeating.size(), 3u);
    EXPECT_EQ(oneShot.size(), 1u);
}

TEST_F(RunLoopTest, DueBlocksRunInFireDateOrderTiesInSchedulingOrder) {
    std::vector<std::string> order;
    RunLoop::main().postAfter(3, [&] { order.push_back("3"); });
    RunLoop::main().postAfter(1, [&] { order.push_back("1a"); });
    // Three different calls schedule something for second 1. They share a single order, so the tie
    // is settled by who came first and not by the kind of call.
    auto t = Timer::scheduled(1, false, [&](Timer&) { order.push_back("1-timer"); });
    DispatchQueue::mainQueue()->asyncAfter(1, [&] { order.push_back("1b"); });
    RunLoop::main().postAfter(2, [&] { order.push_back("2"); });
    auto cancelled = RunLoop::main().postAfter(2, [&] { order.push_back("cancelled"); });
    cancelled->cancel();

    Clock::advance(2.5);
    EXPECT_EQ(order, (std::vector<std::string>{"1a", "1-timer", "1b", "2"}));
    // The clock now reads exactly 3, and a block due at that very moment does run.
    Clock::advance(0.5);
    EXPECT_EQ(order.back(), "3");
    EXPECT_TRUE(cancelled->isCancelled());
}

TEST_F(RunLoopTest, BlocksScheduledByFiredBlocksFireWithinTheSameAdvance) {
    std::vector<std::pair<std::string, double>> fired;
    // Notes the time on the clock as well as the name, so both the order and the moment of each
    // block are checked.
    auto mark = [&](std::string what) { fired.emplace_back(std::move(what), elapsed()); };
    RunLoop::main().postAfter(1, [&] {
        mark("first");
        // Counted from the firing at 1 and not from the end of the advance, so "chained" runs at 2
        // and "beyond" is set for 2 + 10 = 12.
        RunLoop::main().postAfter(1, [&] {
            mark("chained");
            RunLoop::main().postAfter(10, [&] { mark("beyond"); });
        });
        // Posted work runs at the firing's own time, before later timers.
        RunLoop::main().post([&] { mark("posted"); });
        // Due at 1, the current time, so it still comes before "between" at 1.5.
        RunLoop::main().postAfter(0, [&] { mark("zero delay"); });
    });
    RunLoop::main().postAfter(1.5, [&] { mark("between"); });

    Clock::advance(5);
    const std::vector<std::pair<std::string, double>> expected{
        {"first", 1}, {"posted", 1}, {"zero delay", 1}, {"between", 1.5}, {"chained", 2}};
    EXPECT_EQ(fired, expected);
    // 5 + 7 = 12, just enough to reach "beyond".
    Clock::advance(7);
    EXPECT_EQ(fired.back(), (std::pair<std::string, double>{"beyond", 12}));
}

TEST_F(RunLoopTest, TimerReleasesItsBlockWhenInvalidated) {
    struct Target {};
    auto strongTarget = std::make_shared<Target>();
    auto oneShotTarget = std::make_shared<Target>();
    std::weak_ptr<Target> weakStrong = strongTarget, weakOneShot = oneShotTarget;
    int fires = 0;
    // Moving the pointer in makes the timer's block its only owner, so the weak pointer tells
    // whether the block still exists.
    auto repeating = Timer::scheduled(1, true, [target = std::move(strongTarget), &fires](Timer&) { ++fires; });
    // Nobody but the run loop holds this one.
    Timer::scheduled(1, false, [target = std::move(oneShotTarget)](Timer&) {});
    std::weak_ptr<Timer> weakTimer = repeating;

    Clock::advance(1);
    EXPECT_TRUE(weakOneShot.expired());
    EXPECT_FALSE(weakStrong.expired());
    repeating->invalidate();
    // The test still holds the timer here, so it was the invalidation and not the timer's
    // destruction that freed the block.
    EXPECT_TRUE(weakStrong.expired());
    repeating.reset();
    // With the test's own reference gone the timer dies, so the run loop has let go of it as well.
    EXPECT_TRUE(weakTimer.expired());
    EXPECT_EQ(fires, 1);
}

TEST_F(RunLoopTest, FireDateCanMoveAndFireRunsAtOnce) {
    std::vector<double> fired;
    auto t = Timer::scheduled(10, true, [&](Timer&) { fired.push_back(elapsed()); });
    // Brings the first firing forward from 10 to 2.
    t->setFireDate(start + 2);
    Clock::advance(2);
    EXPECT_EQ(fired, (std::vector<double>{2}));
    // Later dates are counted from the moved one: 2 + 10 = 12.
    EXPECT_DOUBLE_EQ(t->fireDate() - start, 12);

    // A repeating timer fired by hand keeps its schedule; a one-shot one is spent.
    t->fire();
    EXPECT_TRUE(t->isValid());
    EXPECT_DOUBLE_EQ(t->fireDate() - start, 12);
    int oneShotFires = 0;
    auto once = Timer::scheduled(5, false, [&](Timer&) { ++oneShotFires; });
    once->fire();
    EXPECT_FALSE(once->isValid());
    // Takes the clock from 2 to 22, which covers the dates 12 and 22. The one-shot timer's old
    // date, 7, is passed as well without a second firing.
    Clock::advance(20);
    EXPECT_EQ(oneShotFires, 1);
    EXPECT_EQ(fired.size(), 4u);   // 2, by hand, 12, 22
    t->invalidate();
}

TEST_F(RunLoopTest, MainQueueRunsInPostOrderFromAnyThreadAndTurnEndsAreObserved) {
    std::vector<std::string> order;
    int turnEnds = 0;
    auto observer = RunLoop::main().addTurnEndObserver([&] { ++turnEnds; });
    RunLoop::main().post([&] { order.push_back("a"); });
    DispatchQueue::mainQueue()->async([&] {
        order.push_back("b");
        RunLoop::main().post([&] { order.push_back("posted by b"); });
    });
    std::thread([&] { RunLoop::main().post([&] { order.push_back("from worker"); }); }).join();

    // The count includes the block that "b" posted while the queue was being emptied. That block
    // was queued last, so it runs after the worker's.
    EXPECT_EQ(RunLoop::main().runPending(), 4);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "from worker", "posted by b"}));
    EXPECT_GE(turnEnds, 2);

    int before = turnEnds;
    Clock::advance(1);
    EXPECT_GT(turnEnds, before);
    // The observation lasts as long as this handle. The next run must leave the count alone.
    observer.reset();
    before = turnEnds;
    RunLoop::main().post([] {});
    RunLoop::main().runPending();
    EXPECT_EQ(turnEnds, before);
}

TEST_F(RunLoopTest, RunUntilWaitsForWorkersAndGivesUpAtItsBound) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // Waits on the main thread, which is inside runUntil.
        DispatchQueue::mainQueue()->sync([&] { done = RunLoop::isMainThread(); });
    });
    // The worker's sync can finish only because runUntil runs main-queue blocks while it waits.
    // Blocking in join first would leave both threads waiting for each other.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return done.load(); }, 10));
    worker.join();
    // Nobody advances the manual clock here, so the bound has to be measured in real time.
    EXPECT_FALSE(RunLoop::main().runUntil([] { return false; }, 0.02));
}

TEST_F(RunLoopTest, RunReturnsAfterStopFromAnotherThread) {
    bool ran = false;
    std::thread stopper;
    // The stopping thread is started from inside the loop, so run() is already under way when
    // stop() arrives. The block also fills stopper before run() can return, which makes the join
    // below valid.
    RunLoop::main().post([&] {
        ran = true;
        stopper = std::thread([] { RunLoop::main().stop(); });
    });
    RunLoop::main().run();
    stopper.join();
    EXPECT_TRUE(ran);
}

TEST_F(RunLoopTest, SerialQueueKeepsEachProducersOrderAndRunsOneAtATime) {
    auto queue = DispatchQueue::serial("test.serial");
    constexpr int kProducers = 8, kBlocks = 500;
    std::vector<std::vector<int>> seen(kProducers);
    std::atomic<int> inFlight{0}, maxInFlight{0};
    std::atomic<bool> alwaysCurrent{true};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        // p is copied because the loop changes it while the thread runs; the rest is shared by
        // reference.
        producers.emplace_back([&, p] {
            for (int i = 0; i < kBlocks; ++i) {
                queue->async([&, p, i] {
                    raisePeak(maxInFlight, ++inFlight);
                    if (!queue->isCurrent()) alwaysCurrent = false;
                    // No lock is needed: the serial queue runs one block at a time, and the test
                    // reads the lists only after the sync below.
                    seen[p].push_back(i);
                    --inFlight;
                });
            }
        });
    }
    for (auto& t : producers) t.join();
    // The producers have finished queueing, so this empty block is last in line and returns once
    // the others have run.
    queue->sync([] {});

    EXPECT_EQ(maxInFlight.load(), 1);
    EXPECT_TRUE(alwaysCurrent.load());
    EXPECT_FALSE(queue->isCurrent());
    for (int p = 0; p < kProducers; ++p) {
        ASSERT_EQ(seen[p].size(), static_cast<std::size_t>(kBlocks));
        // Blocks of different producers may mix, but each producer's own numbers must come out as
        // 0, 1, 2 and so on.
        for (int i = 0; i < kBlocks; ++i) ASSERT_EQ(seen[p][i], i) << "producer " << p;
    }
}

TEST_F(RunLoopTest, AsyncAfterCountsOnTheClockThenRunsOnTheQueue) {
    auto queue = DispatchQueue::serial("test.after");
    Recorder rec;
    queue->asyncAfter(1, [&] { rec.add(queue->isCurrent() ? "on queue" : "elsewhere"); });
    auto cancelled = queue->asyncAfter(1, [&] { rec.add("cancelled"); });
    DispatchQueue::global()->asyncAfter(2, [&] {
        rec.add(DispatchQueue::global()->isCurrent() ? "on global" : "elsewhere");
    });
    cancelled->cancel();

    Clock::advance(0.5);
    // Gives a block that was wrongly queued too early the chance to run, so that the empty list
    // means something.
    queue->sync([] {});
    EXPECT_TRUE(rec.snapshot().empty());
    Clock::advance(0.5);
    queue->sync([] {});
    EXPECT_EQ(rec.snapshot(), (std::vector<std::string>{"on queue"}));
    Clock::advance(1);
    // The block only reaches the global queue during the advance and runs on another thread, so
    // the test waits for its result to appear.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return rec.snapshot().size() == 2; }, 10));
    EXPECT_EQ(rec.snapshot().back(), "on global");
}

TEST_F(RunLoopTest, SemaphoreWaitTimesOutOrTakesASignal) {
    // Without an argument the count starts at zero, so a wait with no signal has to time out.
    Semaphore none;
    EXPECT_FALSE(none.wait(0.01));
    Semaphore counted(1);
    // The first wait takes the single count and the second finds none. A timeout of 0 asks without
    // waiting.
    EXPECT_TRUE(counted.wait(0));
    EXPECT_FALSE(counted.wait(0));

    Semaphore later;
    std::thread signaller([&] { later.signal(); });
    // The signal may come before or after this wait begins; it is counted, so it is not lost
    // either way.
    EXPECT_TRUE(later.wait(10));
    signaller.join();
}

TEST_F(RunLoopTest, GroupNotifiesOnceEveryMemberLeft) {
    Group group;
    std::atomic<int> work{0};
    bool notified = false;
    // Stays -1 if the notification never runs, which cannot be mistaken for a count of finished
    // work.
    int workAtNotify = -1;
    Semaphore gate;
    for (int i = 0; i < 4; ++i)
        group.async(DispatchQueue::global(), [&] {
            gate.wait(10);
            ++work;
        });
    // Keeps the group open by hand, so the notification can be shown to wait for more than the
    // four blocks.
    group.enter();
    group.notify(DispatchQueue::mainQueue(), [&] {
        notified = true;
        workAtNotify = work;
    });
    // The four blocks stand at the gate and the manual entry is open, so this wait has to time
    // out.
    EXPECT_FALSE(group.wait(0.01));

    for (int i = 0; i < 4; ++i) gate.signal();
    // Waits for the work itself and not for the group, which cannot empty before the leave()
    // below.
    RunLoop::main().runUntil([&] { return work == 4; }, 10);
    RunLoop::main().runPending();
    EXPECT_FALSE(notified);   // the manual enter() is still open
    group.leave();
    EXPECT_TRUE(group.wait(10));
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return notified; }, 10));
    // Read inside the notification, so it shows that the work was complete when the notification
    // ran and not just by the end of the test.
    EXPECT_EQ(workAtNotify, 4);

    // Notify on an empty group runs straight away (on its queue).
    bool again = false;
    group.notify(DispatchQueue::mainQueue(), [&] { again = true; });
    RunLoop::main().runPending();
    EXPECT_TRUE(again);
}

TEST_F(RunLoopTest, OperationQueueNeverRunsMoreThanItsMaximum) {
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(3);
    constexpr int kOps = 30;
    std::atomic<int> inFlight{0}, maxInFlight{0}, completions{0};
    Semaphore started, gate;
    struct Held : Operation {
        std::function<void()> body;
        void main() override { body(); }
    };
    for (int i = 0; i < kOps; ++i) {
        auto held = std::make_shared<Held>();
        held->body = [&] {
            raisePeak(maxInFlight, ++inFlight);
            // Signalled before the block stops at the gate, so the test can tell that an operation
            // is running and held.
            started.signal();
            gate.wait(10);
            --inFlight;
        };
        held->completionBlock = [&] { ++completions; };
        queue.addOperation(held);
    }
    // Three operations are now inside at once, so the limit is reached. None can leave until the
    // gate opens.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(started.wait(10));
    // Running and waiting operations both count until they finish.
    EXPECT_EQ(queue.operationCount(), static_cast<std::size_t>(kOps));
    // One signal for each operation, as each takes one to get past the gate.
    for (int i = 0; i < kOps; ++i) gate.signal();
    queue.waitUntilAllOperationsAreFinished();

    // Exactly 3: the queue did use its whole allowance and never went beyond it.
    EXPECT_EQ(maxInFlight.load(), 3);
    EXPECT_EQ(completions.load(), kOps);
    EXPECT_EQ(queue.operationCount(), 0u);
}

// Finishes when told to, from wherever the test likes.
struct AsyncOperation : Operation {
    void start() override {
        // An operation cancelled before its start must still be marked finished, or it would hold
        // its place in the queue for good.
        if (isCancelled()) {
            markFinished();
            return;
        }
        setExecuting(true);
        // start() returns with the operation still executing; only finish() ends it.
        started = true;
    }
    void finish() { markFinished(); }
    bool started = false;
};

TEST_F(RunLoopTest, AsynchronousOperationHoldsItsSlotUntilItFinishes) {
    auto queue = OperationQueue::mainQueue();
    // With a single slot, the second operation can run only after the first has given its slot up.
    queue->setMaxConcurrentOperationCount(1);
    auto first = std::make_shared<AsyncOperation>();
    int completions = 0;
    first->completionBlock = [&] { ++completions; };
    bool secondRan = false;
    queue->addOperation(first);
    queue->addOperation([&] { secondRan = true; });

    RunLoop::main().runPending();
    EXPECT_TRUE(first->started);
    EXPECT_TRUE(first->isExecuting());
    EXPECT_FALSE(secondRan);
    // The unfinished first operation and the waiting second one are both counted.
    EXPECT_EQ(queue->operationCount(), 2u);

    std::thread([&] { first->finish(); }).join();   // finishes on another thread
    first->finish();                                  // a second finish changes nothing
    RunLoop::main().runPending();
    EXPECT_TRUE(secondRan);
    EXPECT_TRUE(first->isFinished());
    EXPECT_FALSE(first->isExecuting());
    // finish() was called twice, but the completion block ran only once.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(RunLoopTest, CancelAllSkipsQueuedWorkAndCancelsRunningWork) {
    auto queue = OperationQueue::mainQueue();
    queue->setMaxConcurrentOperationCount(1);
    auto running = std::make_shared<AsyncOperation>();
    queue->addOperation(running);
    int ran = 0, completions = 0;
    struct Counting : Operation {
        int* ran;
        void main() override { ++*ran; }
    };
    for (int i = 0; i < 3; ++i) {
        auto counting = std::make_shared<Counting>();
        counting->ran = &ran;
        counting->completionBlock = [&] { ++completions; };
        queue->addOperation(counting);
    }
    // Lets the first operation start, so the cancel below meets one running operation and three
    // still queued.
    RunLoop::main().runPending();
    queue->cancelAllOperations();
    EXPECT_TRUE(running->isCancelled());
    // Cancelling only marks the operations. The running one keeps the slot until it finishes, so
    // the count is still 1 + 3.
    EXPECT_EQ(queue->operationCount(), 4u);

    running->finish();
    RunLoop::main().runPending();
    EXPECT_EQ(ran, 0);
    // The skipped operations never reach main(), but they do finish, so each of their completion
    // blocks is called.
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(queue->operationCount(), 0u);
}

}  // namespace

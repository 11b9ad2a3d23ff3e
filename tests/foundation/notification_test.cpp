/*
 * Posts notifications and checks which observers run, in what order and on which queue. An
 * observation lasts as long as its token or, when it was tied to an owner, as long as that owner.
 * Most tests count calls or collect tags, post, remove something and post again to see who is
 * left. The center is the process-wide default one, so observations must end with the test that
 * made them. The queue test also drives the main run loop by hand, since a post from a worker
 * reaches main-queue observers only there.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace fnd;

namespace {

class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::useManual(); }
    NotificationCenter& center = NotificationCenter::defaultCenter();
    std::vector<std::string> calls;
    // Holding the tokens keeps the observations going. Being declared after calls, they are
    // destroyed before the list that their blocks write to.
    std::vector<ObserverTokenRef> tokens;
    // Observes `name` from `sender` and logs `tag` when called.
    void observe(const std::string& tag, const std::string& name, const Value& sender = {}) {
        tokens.push_back(center.addObserver(name, sender, [this, tag](const Notification&) { calls.push_back(tag); }));
    }
    // Hands over the list and leaves it empty, so that the next post starts from nothing.
    std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }
};

struct Sender : Object {};

TEST_F(NotificationTest, DeliversInRegistrationOrderFilteredByNameAndSender) {
    auto s1 = std::make_shared<Sender>(), s2 = std::make_shared<Sender>();
    Value dict = Value::dictionary({{"k", 1}});
    // Same contents as dict but a separate object, to tell identity from equality.
    Value equalDict = Value::dictionary({{"k", 1}});
    observe("any sender", "X");
    observe("from s1", "X", Value(s1));
    // An empty name matches notifications of any name.
    observe("every name", "");
    observe("other name", "Y");
    observe("from dict", "X", dict);
    // Text senders are compared by value: the post below builds its own "sender" and still
    // matches.
    observe("from text", "X", "sender");

    struct Case {
        std::string name;
        Value object;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"X", Value(s1), {"any sender", "from s1", "every name"}},
        {"X", Value(s2), {"any sender", "every name"}},
        {"X", Value(), {"any sender", "every name"}},
        {"X", dict, {"any sender", "every name", "from dict"}},
        {"X", equalDict, {"any sender", "every name"}},   // identity, not equality
        {"X", "sender", {"any sender", "every name", "from text"}},
        {"Y", Value(s1), {"every name", "other name"}},
        {"Z", Value(), {"every name"}},
    };
    for (const auto& c : cases) {
        center.post(c.name, c.object);
        EXPECT_EQ(takeCalls(), c.expected) << c.name << " from " << c.object.description();
    }
}

TEST_F(NotificationTest, NotificationCarriesObjectAndUserInfo) {
    Value got;
    std::string name;
    // The token has to be kept in a variable; dropped at once, it would end the observation before
    // the post.
    auto token = center.addObserver("N", [&](const Notification& n) {
        got = n.userInfo["key"];
        name = n.name;
    });
    center.post("N", "obj", Value::dictionary({{"key", "value"}}));
    EXPECT_EQ(got.str(), "value");
    EXPECT_EQ(name, "N");
}

TEST_F(NotificationTest, RemovalDuringDeliveryTakesEffectAtOnce) {
    // Declared ahead of the blocks that use them, because first refers to second before it has
    // been registered.
    ObserverTokenRef second, self;
    auto first = center.addObserver("N", [&](const Notification&) {
        calls.push_back("first");
        second->remove();
    });
    second = center.addObserver("N", [&](const Notification&) { calls.push_back("second"); });
    self = center.addObserver("N", [&](const Notification&) {
        calls.push_back("self");
        self.reset();   // the token dies inside its own block
    });
    observe("last", "N");

    center.post("N");
    // "second" was due in this very post but is removed before its turn. "last" still runs, so a
    // removal in mid-delivery does not make the center skip the next observer.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"first", "self", "last"}));
    center.post("N");
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"first", "last"}));
}

TEST_F(NotificationTest, ObserverAddedDuringAPostWaitsForTheNextOne) {
    bool added = false;
    auto adder = center.addObserver("N", [&](const Notification&) {
        calls.push_back("adder");
        // The flag limits this to one late observer, however many posts follow.
        if (!added) {
            added = true;
            observe("late", "N");
        }
    });
    center.post("N");
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"adder"}));
    center.post("N");
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"adder", "late"}));
}

TEST_F(NotificationTest, DroppingOrRemovingTheTokenEndsTheObservation) {
    int count = 0;
    auto dropped = center.addObserver("N", [&](const Notification&) { ++count; });
    auto removed = center.addObserver("N", [&](const Notification&) { ++count; });
    center.post("N");
    EXPECT_EQ(count, 2);
    dropped.reset();
    removed->remove();
    center.post("N");
    EXPECT_EQ(count, 2);
}

TEST_F(NotificationTest, OwnerTiedObservationEndsWithItsOwner) {
    struct Owner : Object {
        int calls = 0;
    };
    auto owner = std::make_shared<Owner>();
    auto other = std::make_shared<Owner>();
    std::weak_ptr<Owner> weakOwner = owner;
    // The raw pointer does not keep the owner alive, so the B block depends on the center dropping
    // it when the owner dies.
    Owner* raw = owner.get();
    // The observer watches itself as sender and captures itself weakly; neither keeps it alive.
    center.addObserver(owner, "A", Value(owner), [weakOwner](const Notification&) {
        if (auto o = weakOwner.lock()) ++o->calls;
    });
    center.addObserver(owner, "B", Value(), [raw](const Notification&) { ++raw->calls; });
    center.addObserver(other, "A", Value(), [o = other.get()](const Notification&) { ++o->calls; });
    center.addObserver(other, "B", Value(), [o = other.get()](const Notification&) { ++o->calls; });

    center.post("A", Value(owner));
    center.post("B");
    EXPECT_EQ(owner->calls, 2);

    center.removeObserver(other.get(), "A");
    // Posted without a sender, so the owner's A observation, which wants the owner as sender,
    // stays quiet too. Only B adds to the counts: 2 + 1 = 3 for both.
    center.post("A");
    center.post("B");
    EXPECT_EQ(owner->calls, 3);
    EXPECT_EQ(other->calls, 3);   // its A observation ended, its B one still counts

    // The raw-pointer block would touch freed memory if it were called after the owner died.
    owner.reset();
    EXPECT_TRUE(weakOwner.expired());
    center.post("B");
    // Without a name, this ends whatever observations the owner still has. So only the first of
    // the two B posts around it counts, and 3 becomes 4.
    center.removeObserver(other.get());
    center.post("B");
    EXPECT_EQ(other->calls, 4);
}

TEST_F(NotificationTest, OwnerDestroyedByAnEarlierObserverIsNotCalled) {
    struct Owner : Object {
        // Points at a local of the test, so the result can still be read once the owner is gone.
        bool* called;
    };
    bool called = false;
    auto owner = std::make_shared<Owner>();
    owner->called = &called;
    // Registered first, so the owner is destroyed during the post and before its own turn.
    auto killer = center.addObserver("N", [&](const Notification&) { owner.reset(); });
    Owner* raw = owner.get();
    center.addObserver(owner, "N", Value(), [raw](const Notification&) { *raw->called = true; });
    center.post("N");
    EXPECT_FALSE(called);
}

TEST_F(NotificationTest, QueueObserversRunOnTheirQueue) {
    auto serial = DispatchQueue::serial("test.notifications");
    std::atomic<int> onSerial{0};
    std::atomic<bool> mainOnMain{false};
    int mainCalls = 0;
    auto a = center.addObserver("N", Value(), [&](const Notification&) {
        if (serial->isCurrent()) ++onSerial;
    }, serial);
    auto b = center.addObserver("N", Value(), [&](const Notification&) {
        ++mainCalls;
        mainOnMain = RunLoop::isMainThread();
    }, DispatchQueue::mainQueue());

    // Posted on the main thread: the main-queue observer runs at once.
    center.post("N");
    EXPECT_EQ(mainCalls, 1);
    // The queue runs its blocks in order, so an empty sync returns only after the delivery queued
    // ahead of it.
    serial->sync([] {});
    EXPECT_EQ(onSerial.load(), 1);

    // Posted from a worker: the main-queue observer runs on a later main turn.
    std::thread([&] { center.post("N"); }).join();
    // The worker has finished its post, but nobody has run the main loop since, so the count has
    // not moved.
    EXPECT_EQ(mainCalls, 1);
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return mainCalls == 2; }, 10));
    EXPECT_TRUE(mainOnMain.load());
    serial->sync([] {});
    EXPECT_EQ(onSerial.load(), 2);

    // Removed between the post and the queued delivery: never called.
    std::thread([&] { center.post("N"); }).join();
    // The delivery is already waiting on the main queue when the token goes, so the check for a
    // live observer must be made at delivery and not only at the post.
    b.reset();
    RunLoop::main().runPending();
    EXPECT_EQ(mainCalls, 2);
}

TEST_F(NotificationTest, PostsAndRemovalsFromManyThreads) {
    std::atomic<int> delivered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // The token dies at the end of each round, after the round's own post has reached
                // it.
                auto token = center.addObserver("Busy", [&](const Notification&) { ++delivered; });
                center.post("Busy");
            }
        });
    }
    for (auto& t : threads) t.join();
    // Each post reached at least its own thread's live observer.
    EXPECT_GE(delivered.load(), 800);
    // The tokens died with their rounds, so a further post must find no observer left.
    delivered = 0;
    center.post("Busy");
    EXPECT_EQ(delivered.load(), 0);
}

}  // namespace

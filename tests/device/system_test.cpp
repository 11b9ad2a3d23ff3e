/*
 * Checks two services that reach beyond the app: named system notifications and the general
 * pasteboard. An observation lasts as long as its token, and posts from other threads are
 * delivered through the main run loop. The pasteboard is shared state, so its test measures the
 * change count from a starting value.
 */
#include "platform/device/Pasteboard.h"
#include "platform/device/SystemNotify.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace dev;

TEST(SystemNotifyTest, ObserversHearTheirNameUntilTheTokenGoes) {
    std::vector<std::string> heard;
    // Declared before the first observer because that callback captures it by reference; it must
    // be assigned before the first post.
    fnd::ObserverTokenRef second;
    auto first = SystemNotify::observe(kSystemNotifyLockComplete, [&](const std::string& name) {
        heard.push_back("first " + name);
        second->remove();   // removed during the post: not called for it
    });
    second = SystemNotify::observe(kSystemNotifyLockComplete, [&](const std::string&) { heard.push_back("second"); });
    auto other = SystemNotify::observe("com.example.other", [&](const std::string&) { heard.push_back("other"); });

    SystemNotify::lockScreen();
    EXPECT_EQ(heard, (std::vector<std::string>{"first com.apple.springboard.lockcomplete"}));

    // Dropping the token ends the observation just as remove() does, so the second lock adds
    // nothing.
    first.reset();
    SystemNotify::lockScreen();
    EXPECT_EQ(heard.size(), 1u);

    // A post from another thread reaches the observer on the main thread.
    std::thread::id where;
    auto onMain = SystemNotify::observe("com.example.other", [&](const std::string&) { where = std::this_thread::get_id(); });
    std::thread([] { SystemNotify::post("com.example.other"); }).join();
    // The posting thread has already been joined, so delivery depends on running this loop. A
    // default thread id means "not called yet".
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return where != std::thread::id(); }, 5));
    EXPECT_EQ(where, std::this_thread::get_id());
}

TEST(PasteboardTest, ItemsAreCopiesAndTextIsTheFirstTextItem) {
    auto& board = Pasteboard::general();
    long before = board.changeCount();
    fnd::Value image = fnd::Value::dictionary({{"public.png", fnd::Value::data("png")}});
    fnd::Value text = fnd::Value::dictionary({{kPasteboardTypeText, "5550142210"}});
    fnd::Value items = fnd::Value::array({image, text, fnd::Value("not an item")});
    board.setItems(items);
    text.set(kPasteboardTypeText, "changed later");
    // The plain string is not a dictionary and is dropped, leaving two items.
    EXPECT_EQ(board.numberOfItems(), 2);
    EXPECT_EQ(board.string(), "5550142210");
    board.items()[1].set(kPasteboardTypeText, "changed through a read");
    EXPECT_EQ(board.string(), "5550142210");

    board.setItems(fnd::Value());   // emptied on entering the background
    EXPECT_EQ(board.numberOfItems(), 0);
    EXPECT_FALSE(board.string());
    board.setString("copied");
    EXPECT_EQ(board.string(), "copied");
    // Three writes count as three changes, the emptying included; reads add none.
    EXPECT_EQ(board.changeCount(), before + 3);
}

}  // namespace

/*
 * Gives each test its own home directory and manual clock, and logs every notification through one
 * observer. Waits read that log instead of observing for themselves, so a notification posted
 * before the wait is still found. The log and the per-name positions share a mutex.
 */
#include "tests/support/TestEnvironment.h"

#include "platform/ui/WebView.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace testsupport {

fnd::Notification AppTest::Posted::notification() const {
    // If the sender has been freed, lock() yields a null pointer and the notification is rebuilt
    // without it.
    return {name, object.isAbsent() ? fnd::Value(sender.lock()) : object, userInfo};
}

void AppTest::SetUp() {
    fnd::RunLoop::main();
    fnd::Clock::useManual();
    // Unit tests that need no page script record; those a page's script drives choose the browser.
    ui::WebView::setDefaultEngine(ui::WebViewEngine::Recording);
    std::string pattern = "/tmp/myorvane-home-XXXXXX";
    // mkdtemp replaces the X's in `pattern` in place, so the path is read from it afterwards. On
    // failure home_ stays empty and TearDown removes nothing.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "cannot make a device home under /tmp";
    home_ = pattern;
    fnd::Home::setPath(home_);
    recorder_ = fnd::NotificationCenter::defaultCenter().addObserver("", [this](const fnd::Notification& n) {
        Posted p{n.name, {}, {}, n.userInfo};
        if (n.object.isObject())
            p.sender = n.object.object();
        else
            p.object = n.object;
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(p));
    });
}

void AppTest::TearDown() {
    recorder_.reset();
    if (!home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
}

fnd::Notification AppTest::waitForNotification(const std::string& name, double realSeconds) {
    std::optional<fnd::Notification> found;
    auto take = [&] {
        std::lock_guard lock(postedMutex_);
        // With A, B, A logged, the first wait for A takes index 0 and stores 1; the second starts
        // there and takes index 2.
        std::size_t& next = nextIndex_[name];
        for (std::size_t i = next; i < posted_.size(); ++i)
            if (posted_[i].name == name) {
                next = i + 1;
                found = posted_[i].notification();
                return true;
            }
        // Nothing up to here matched, so the next try looks only at later entries.
        next = posted_.size();
        return false;
    };
    // `take` locks only while it scans, because the recorder needs the same mutex when the loop
    // posts something.
    if (!take()) fnd::RunLoop::main().runUntil(take, realSeconds);
    if (!found) {
        ADD_FAILURE() << "no notification \"" << name << "\" within " << realSeconds << " s";
        return {};
    }
    return *found;
}

std::vector<fnd::Notification> AppTest::postedNotifications(const std::string& name) const {
    std::lock_guard lock(postedMutex_);
    std::vector<fnd::Notification> out;
    for (const Posted& p : posted_)
        if (p.name == name) out.push_back(p.notification());
    return out;
}

void AppTest::advance(double seconds) { fnd::Clock::advance(seconds); }

bool AppTest::runUntil(const std::function<bool()>& condition, double realSeconds) {
    return fnd::RunLoop::main().runUntil(condition, realSeconds);
}

}  // namespace testsupport

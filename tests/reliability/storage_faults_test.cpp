// The stores under faults: a writer killed at random moments mid-write, and a full disk. The user
// defaults, the error log and the keychain item always read back as a state that was once
// stored completely, and a failed write is reported and loses nothing stored before.
#include "app/ErrorLog.h"
#include "app/Support.h"

#include "platform/device/Keychain.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using fnd::UserDefaults;
using fnd::Value;

// One store, written with numbered states and read back as the number of the state it holds.
struct Store {
    const char* name;
    std::function<void(int)> write;
    // The number of the state read back; none when what is there is not a complete state.
    std::function<std::optional<int>()> read;
};

// Padding makes every write long enough to be cut in the middle.
const std::string kPadding(48 * 1024, 'p');

std::optional<int> defaultsState() {
    UserDefaults::resetForTests();
    Value state = UserDefaults::standard().dictionaryForKey("state");
    if (state["padding"].str() != kPadding || state["check"].integerValue() != state["n"].integerValue() * 7)
        return std::nullopt;
    return state["n"].intValue();
}

std::optional<int> keychainState() {
    Value info = Support::getStoreInfoFromKeychain();
    if (info["m"].str() != kPadding || info["h"].str() != "hint " + info["u"].str()) return std::nullopt;
    return std::stoi(info["u"].str());
}

// The log holds its last entries in order: "entry k-14" ... "entry k".
std::optional<int> errorLogState() {
    std::string text;
    if (!fnd::files::readText(ErrorLog::filePath(), text)) return std::nullopt;
    Value entries = fnd::json::parse(text);
    if (!entries.isArray() || entries.count() == 0) return std::nullopt;
    int last = -1;
    for (const Value& e : entries.elements()) {
        std::string message = e["Message"].str();
        std::size_t at = message.rfind("entry ");
        if (at == std::string::npos) return std::nullopt;
        int n = std::stoi(message.substr(at + 6));
        if (last >= 0 && n != last + 1) return std::nullopt;
        last = n;
    }
    return last;
}

std::vector<Store> stores() {
    return {
        {"user defaults",
         [](int n) {
             UserDefaults::standard().setObject(
                 "state", Value::dictionary({{"n", n}, {"check", n * 7}, {"padding", kPadding}}));
         },
         defaultsState},
        {"keychain item",
         [](int n) {
             const std::string u = std::to_string(n);
             (void)Support::storeStoreInfoInKeychain(Value::dictionary({{"u", u}, {"h", "hint " + u}, {"m", kPadding}}));
         },
         keychainState},
        {"error log", [](int n) { ErrorLog::add("entry " + std::to_string(n) + " " + kPadding, "0", "general"); },
         errorLogState},
    };
}

// The temporary files of writes under way (or of writes a kill cut short).
std::vector<std::filesystem::path> temporaries(const std::string& home) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".tmp") found.push_back(it->path());
    return found;
}

void spinFor(std::chrono::microseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
    }
}

class StorageFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/myorvane-storage-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        home_ = pattern;
        fnd::Home::setPath(home_);
        UserDefaults::resetForTests();
    }
    void TearDown() override {
        UserDefaults::resetForTests();
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    std::string home_;
};

// A child writes states 1, 2, 3, ... and reports each one done through a pipe; after a random
// number of them it is killed, at a random moment or while a temporary file shows a write under
// way. What is read back is the last reported state or the one after it, complete, and the state
// stored before the child began is never lost.
TEST_F(StorageFaultsTest, AWriterKilledAtAnyMomentLeavesACompleteState) {
    std::mt19937 random(20260101);
    for (const Store& store : stores()) {
        SCOPED_TRACE(store.name);
        store.write(0);
        ASSERT_EQ(store.read(), 0);
        int stored = 0, cutMidWrite = 0;
        for (int round = 0; round < 20; ++round) {
            for (const auto& left : temporaries(home_)) std::filesystem::remove(left);
            int pipeFds[2];
            ASSERT_EQ(::pipe(pipeFds), 0);
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(pipeFds[0]);
                for (int n = stored + 1;; ++n) {
                    store.write(n);
                    if (::write(pipeFds[1], &n, sizeof n) != sizeof n) ::_exit(1);
                }
            }
            ::close(pipeFds[1]);
            const int wanted = 1 + static_cast<int>(random() % 3);
            int reported = stored;
            for (int i = 0; i < wanted; ++i) ASSERT_EQ(::read(pipeFds[0], &reported, sizeof reported), sizeof reported);
            if (round % 2 == 0) {
                spinFor(std::chrono::microseconds(random() % 4000));
            } else {
                const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (temporaries(home_).empty() && std::chrono::steady_clock::now() < bound) {
                }
                spinFor(std::chrono::microseconds(random() % 300));
            }
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            int late = 0;
            while (::read(pipeFds[0], &late, sizeof late) == sizeof late) reported = late;
            ::close(pipeFds[0]);

            if (!temporaries(home_).empty()) ++cutMidWrite;
            std::optional<int> now = store.read();
            ASSERT_TRUE(now.has_value()) << "round " << round;
            EXPECT_GE(*now, reported) << "round " << round;
            EXPECT_LE(*now, reported + 1) << "round " << round;
            stored = *now;
        }
        EXPECT_GT(cutMidWrite, 0) << "no kill landed inside a write";
        EXPECT_FALSE(fnd::files::exists(UserDefaults::standard().filePath() + ".corrupt"));
    }
}

// The home on a small file system of its own, in a private mount namespace (root only).
class FullDiskTest : public StorageFaultsTest {
protected:
    void SetUp() override {
        StorageFaultsTest::SetUp();
        if (::unshare(CLONE_NEWNS) != 0)
            GTEST_SKIP() << "no private mount namespace (" << std::strerror(errno) << "); the full disk needs root";
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", home_.c_str(), "tmpfs", 0, "size=512k") != 0)
            GTEST_SKIP() << "cannot mount a size-limited tmpfs (" << std::strerror(errno) << ")";
        mounted_ = true;
        fnd::Home::setPath(home_);
    }
    void TearDown() override {
        if (mounted_) ::umount2(home_.c_str(), MNT_DETACH);
        StorageFaultsTest::TearDown();
    }

    // Takes every free byte left.
    void fillDisk() {
        int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string chunk(4096, 'f');
        while (::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
    }
    std::string filler() const { return home_ + "/filler"; }

    bool mounted_ = false;
};

TEST_F(FullDiskTest, AFullDiskIsReportedAndLosesNothingStored) {
    for (const Store& store : stores()) store.write(1);
    fillDisk();

    fnd::ErrorRef error;
    EXPECT_FALSE(fnd::files::writeAtomically(fnd::files::join(fnd::Home::documents(), "new.json"), kPadding, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, fnd::files::kWriteOutOfSpace);

    UserDefaults::standard().setObject("late", Value("set on a full disk"));
    EXPECT_FALSE(UserDefaults::standard().synchronize());
    EXPECT_EQ(Support::storeStoreInfoInKeychain(Value::dictionary({{"u", "2"}, {"h", "hint 2"}, {"m", kPadding}})),
              dev::kKeychainIO);
    ErrorLog::add("entry 2 " + kPadding, "0", "general");
    EXPECT_NE(UserDefaults::standard().stringForKey(ErrorLog::kSavedErrorKey).str().find("enough space"),
              std::string::npos);
    for (const Store& store : stores()) EXPECT_EQ(store.read(), 1) << store.name;

    // With room again, the stores take changes as before.
    ASSERT_EQ(::unlink(filler().c_str()), 0);
    for (const Store& store : stores()) {
        store.write(2);
        EXPECT_EQ(store.read(), 2) << store.name;
    }
}

}  // namespace

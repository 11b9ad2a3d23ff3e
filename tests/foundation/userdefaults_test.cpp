#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace fnd {
namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/userdefaults_test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        home_ = tmpl;
        Home::setPath(home_);
        UserDefaults::setSuitesUnavailable(false);
        UserDefaults::resetForTests();
    }
    void TearDown() override {
        UserDefaults::resetForTests();
        std::filesystem::remove_all(home_);
    }

    // What a relaunched process would read.
    static UserDefaults& relaunched() {
        UserDefaults::resetForTests();
        return UserDefaults::standard();
    }
    static std::string fileText(const std::string& path) {
        std::string text;
        EXPECT_TRUE(files::readText(path, text)) << path;
        return text;
    }
    static void waitOk(pid_t child) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    std::string home_;
};

// Every property-list kind comes back exactly, of the same kind, after a relaunch.
TEST_F(UserDefaultsTest, EveryKindSurvivesARelaunch) {
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    const std::int64_t small = std::numeric_limits<std::int64_t>::min();
    Value nested = Value::dictionary({
        {"$date", Value("not a date")},
        {"$$", Value(1)},
        {"$", Value::array({Value(true), Value(0.1)})},
        {"plain", Value::dictionary({{"$data", Value::data(std::string_view("\0\1", 2))}})},
    });
    std::vector<std::pair<std::string, Value>> table = {
        {"text", Value("caf\u00e9 \"quoted\" / \\ \n")},
        {"textWithNul", Value(std::string("a\0b", 3))},
        {"empty", Value("")},
        {"int", Value(42)},
        {"intMax", Value(big)},
        {"intMin", Value(small)},
        {"double", Value(0.1)},
        {"doubleWhole", Value(3.0)},
        {"negativeZero", Value(-0.0)},
        {"huge", Value(1e300)},
        {"yes", Value(true)},
        {"no", Value(false)},
        {"date", Value::date(1797000000.25)},
        {"data", Value::data(std::string_view("\0\xff\x10", 3))},
        {"emptyData", Value::data(Bytes{})},
        {"array", Value::array({Value(1), Value("two"), Value::array(), Value::dictionary()})},
        {"nested", nested},
        {"$keyWithDollar", Value("kept")},
    };
    for (const auto& [key, value] : table) UserDefaults::standard().setObject(key, value);

    UserDefaults& d = relaunched();
    for (const auto& [key, value] : table) {
        Value back = d.objectForKey(key);
        EXPECT_EQ(back.kind(), value.kind()) << key;
        EXPECT_EQ(back, value) << key << ": " << back.description();
    }
    EXPECT_EQ(d.objectForKey("nested")["$"][1].kind(), Kind::Double);
    EXPECT_TRUE(std::signbit(d.doubleForKey("negativeZero")));
    EXPECT_EQ(d.dictionaryRepresentation().keys().size(), table.size());
}

TEST_F(UserDefaultsTest, TypedReadsConvertAsThePlatformDoes) {
    struct Case {
        const char* key;
        Value stored;
        Value string;
        long integer;
        double real;
        bool boolean;
    } cases[] = {
        {"digits", Value("12"), Value("12"), 12, 12.0, true},
        {"yes", Value("YES"), Value("YES"), 0, 0.0, true},
        {"words", Value("no way"), Value("no way"), 0, 0.0, false},
        {"decimal", Value(3.75), Value("3.75"), 3, 3.75, true},
        {"int", Value(7), Value("7"), 7, 7.0, true},
        {"zero", Value(0), Value("0"), 0, 0.0, false},
        {"true", Value(true), Value("1"), 1, 1.0, true},
        {"array", Value::array({Value(1)}), Value(), 0, 0.0, false},
        {"date", Value::date(5), Value(), 0, 0.0, false},
        {"missing", Value(), Value(), 0, 0.0, false},
    };
    UserDefaults& d = UserDefaults::standard();
    for (const auto& c : cases) {
        d.setObject(c.key, c.stored);
        EXPECT_EQ(d.stringForKey(c.key), c.string) << c.key;
        EXPECT_EQ(d.integerForKey(c.key), c.integer) << c.key;
        EXPECT_DOUBLE_EQ(d.doubleForKey(c.key), c.real) << c.key;
        EXPECT_EQ(d.boolForKey(c.key), c.boolean) << c.key;
    }
    EXPECT_TRUE(d.arrayForKey("array").isArray());
    EXPECT_TRUE(d.dictionaryForKey("array").isAbsent());
    EXPECT_TRUE(d.dateForKey("date").isDate());
    EXPECT_TRUE(d.dataForKey("date").isAbsent());
    EXPECT_TRUE(d.arrayForKey("digits").isAbsent());

    d.setInteger("n", 5);
    d.setDouble("x", 2.5);
    d.setBool("b", true);
    EXPECT_TRUE(d.objectForKey("n").isInteger());
    EXPECT_TRUE(d.objectForKey("x").isDouble());
    EXPECT_TRUE(d.objectForKey("b").isBool());
}

TEST_F(UserDefaultsTest, StoredContainersAreNotSharedWithCallers) {
    UserDefaults& d = UserDefaults::standard();
    Value config = Value::dictionary({{"tabs", Value::array({Value("a")})}});
    d.setObject("inStoreConfigResponse", config);
    config["tabs"].append(Value("changed by the caller"));
    config.set("extra", Value(1));

    Value read = d.dictionaryForKey("inStoreConfigResponse");
    EXPECT_EQ(read["tabs"].count(), 1u);
    EXPECT_FALSE(read.contains("extra"));
    read["tabs"].append(Value("changed by a reader"));
    read.set("extra", Value(2));
    d.dictionaryRepresentation()["inStoreConfigResponse"].set("extra", Value(3));
    EXPECT_EQ(d.dictionaryForKey("inStoreConfigResponse"), Value::dictionary({{"tabs", Value::array({Value("a")})}}));
}

TEST_F(UserDefaultsTest, AnythingButAPropertyListIsRefused) {
    UserDefaults& d = UserDefaults::standard();
    d.setObject("key", Value("before"));
    Value selfHolding = Value::dictionary();
    selfHolding.set("me", selfHolding);
    Value refused[] = {
        Value::null(),
        Value(std::make_shared<Error>("d", 1, "an object")),
        Value::array({Value(1), Value::null()}),
        Value::dictionary({{"inner", Value::dictionary({{"n", Value::null()}})}}),
        Value(std::string("\xff\xfe")),
        selfHolding,
    };
    for (const Value& v : refused) {
        d.setObject("key", v);
        EXPECT_EQ(d.objectForKey("key"), Value("before")) << v.description();
    }
    d.setObject(std::string("bad\xff"), Value(1));
    EXPECT_EQ(d.dictionaryRepresentation().count(), 1u);
    selfHolding.remove("me");   // break the cycle for the leak checker
    EXPECT_EQ(relaunched().objectForKey("key"), Value("before"));
}

TEST_F(UserDefaultsTest, RemovalIsWrittenThrough) {
    UserDefaults& d = UserDefaults::standard();
    d.setObject("a", Value(1));
    d.setObject("b", Value(2));
    d.setObject("c", Value(3));
    d.setObject("a", Value());
    d.removeObjectForKey("b");
    d.removeObjectForKey("never there");
    EXPECT_EQ(relaunched().dictionaryRepresentation(), Value::dictionary({{"c", Value(3)}}));
}

// Each change is on disk as soon as the setter returns: a process killed right after loses nothing.
TEST_F(UserDefaultsTest, ChangesSurviveACrash) {
    UserDefaults::standard().setObject("version", Value("old"));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UserDefaults::standard().setObject("version", Value("4.2"));
        UserDefaults::standard().setObject("storeentertime", Value("10:00"));
        ::kill(::getpid(), SIGKILL);
    }
    ::waitpid(child, nullptr, 0);
    UserDefaults& d = relaunched();
    EXPECT_EQ(d.stringForKey("version"), Value("4.2"));
    EXPECT_EQ(d.stringForKey("storeentertime"), Value("10:00"));
}

TEST_F(UserDefaultsTest, UnreadableFileReadsAsEmptyAndIsKeptUntilTheNextChange) {
    const std::string path = UserDefaults::standard().filePath();
    ASSERT_TRUE(files::createDirectories(path.substr(0, path.rfind('/'))));
    const char* garbage[] = {"{\"a\":", "not json", "[1,2]", "{\"$bogus\":\"x\"}", ""};
    for (const char* text : garbage) {
        ASSERT_TRUE(files::writeAtomically(path, text));
        UserDefaults& d = relaunched();
        EXPECT_EQ(d.dictionaryRepresentation().count(), 0u) << text;
        EXPECT_TRUE(d.objectForKey("a").isAbsent()) << text;
        EXPECT_TRUE(d.synchronize()) << text;
        EXPECT_EQ(fileText(path), text);
        EXPECT_EQ(fileText(path + ".corrupt"), text);
    }
    relaunched().setObject("fresh", Value(1));
    EXPECT_EQ(relaunched().dictionaryRepresentation(), Value::dictionary({{"fresh", Value(1)}}));
    EXPECT_EQ(fileText(path + ".corrupt"), "");
}

// A file that reads at all (from another version, say) takes later changes and keeps its keys.
TEST_F(UserDefaultsTest, ADeepButReadableFileTakesChanges) {
    const std::string path = UserDefaults::standard().filePath();
    ASSERT_TRUE(files::createDirectories(path.substr(0, path.rfind('/'))));
    for (int depth : {255, 256}) {
        SCOPED_TRACE(depth);
        const auto n = static_cast<std::size_t>(depth);
        const std::string nested = std::string(n, '[') + std::string(n, ']');
        ASSERT_TRUE(files::writeAtomically(path, "{\"deep\":" + nested + ",\"name\":\"Ann\"}"));
        UserDefaults& d = relaunched();
        ASSERT_EQ(d.stringForKey("name"), Value("Ann"));
        d.setObject("later", Value(1));
        EXPECT_TRUE(d.synchronize());
        UserDefaults& again = relaunched();
        EXPECT_EQ(again.integerForKey("later"), 1);
        EXPECT_EQ(again.stringForKey("name"), Value("Ann"));
        EXPECT_TRUE(again.arrayForKey("deep").isArray());
    }
}

TEST_F(UserDefaultsTest, FailedWriteIsReportedBySynchronizeAndRetried) {
    UserDefaults& d = UserDefaults::standard();
    d.setObject("kept", Value(1));
    const std::string folder = files::join(Home::library(), "Preferences");
    // A file where the folder should be makes every write fail.
    ASSERT_TRUE(files::remove(folder));
    ASSERT_TRUE(files::writeAtomically(folder, "in the way"));
    d.setObject("late", Value(2));
    EXPECT_EQ(d.integerForKey("late"), 2);
    EXPECT_FALSE(d.synchronize());
    ASSERT_TRUE(files::remove(folder));
    EXPECT_TRUE(d.synchronize());
    EXPECT_EQ(relaunched().dictionaryRepresentation(),
              Value::dictionary({{"kept", Value(1)}, {"late", Value(2)}}));
}

TEST_F(UserDefaultsTest, ThreadsWritingAtOnceLoseNothing) {
    constexpr int kThreads = 8, kKeys = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "t" + std::to_string(t) + "k" + std::to_string(k);
                UserDefaults::standard().setInteger(key, t * 100 + k);
                EXPECT_EQ(UserDefaults::standard().integerForKey(key), t * 100 + k);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(relaunched().dictionaryRepresentation().count(), static_cast<std::size_t>(kThreads * kKeys));
}

TEST_F(UserDefaultsTest, SuitesAreSharedAndCanBeUnavailable) {
    auto suite = UserDefaults::suite("group.myorvane.datameter");
    ASSERT_TRUE(suite);
    EXPECT_EQ(UserDefaults::suite("group.myorvane.datameter"), suite);
    EXPECT_NE(UserDefaults::suite("group.other"), suite);
    EXPECT_EQ(suite->filePath(), home_ + "/Library/Group Containers/group.myorvane.datameter/Library/Preferences/"
                                         "group.myorvane.datameter.json");
    for (const char* bad : {"", ".", "..", "../escape", "a/b"}) EXPECT_FALSE(UserDefaults::suite(bad)) << bad;

    suite->setObject("source_server", Value("PrePay"));
    EXPECT_TRUE(UserDefaults::standard().objectForKey("source_server").isAbsent());
    UserDefaults::setSuitesUnavailable(true);
    EXPECT_FALSE(UserDefaults::suite("group.myorvane.datameter"));
    UserDefaults::setSuitesUnavailable(false);
    EXPECT_EQ(UserDefaults::suite("group.myorvane.datameter")->stringForKey("source_server"), Value("PrePay"));
}

// The widget writes the same suite from its own process: every read sees its latest writes and
// no writer's key is lost.
TEST_F(UserDefaultsTest, SuiteSeesOtherWritersAndLosesNoKeys) {
    const std::string name = "group.myorvane.datameter";
    auto app = UserDefaults::suite(name);
    UserDefaults widget(name, true);   // the other process's own instance
    app->setObject("a", Value(1));
    EXPECT_EQ(widget.integerForKey("a"), 1);
    widget.setObject("b", Value(2));
    EXPECT_EQ(app->integerForKey("b"), 2);
    widget.removeObjectForKey("a");
    EXPECT_TRUE(app->objectForKey("a").isAbsent());

    constexpr int kProcesses = 4, kThreads = 2, kKeys = 20;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto mine = UserDefaults::suite(name);
            for (int k = 0; k < kKeys; ++k) mine->setInteger("p" + std::to_string(p) + "k" + std::to_string(k), k);
            ::_exit(0);
        }
        children.push_back(child);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < kKeys; ++k) app->setInteger("t" + std::to_string(t) + "k" + std::to_string(k), k);
        });
    for (auto& th : threads) th.join();
    for (pid_t child : children) waitOk(child);

    Value all = widget.dictionaryRepresentation();
    EXPECT_EQ(all.count(), static_cast<std::size_t>(1 + (kProcesses + kThreads) * kKeys));
    EXPECT_EQ(all["p3k19"], Value(19));
    EXPECT_EQ(all["t1k0"], Value(0));
}

}  // namespace
}  // namespace fnd

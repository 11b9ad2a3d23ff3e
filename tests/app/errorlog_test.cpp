// The error log: its cap and order, the storing-error fallback, the launch read and concurrent
// writers.
#include "app/ErrorLog.h"
#include "app/Support.h"
#include "tests/support/TestEnvironment.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Exercises the error log and checks the two places where a failure can end up: the log file, and
// a single saved error in the user defaults that stands in when the file cannot be stored. Tests
// prepare the file with writeLog() or put a directory in its place, add entries through
// Support::addErrorToLog, and read back with entries() and savedError(). ErrorLog::readForLaunch()
// is checked separately, since it joins both places into one text and leaves them as they are.
// Several tests count entries from zero, so each one needs to start with neither a file nor a
// saved error.
class ErrorLogTest : public testsupport::AppTest {
protected:
    // An unreadable or absent file gives an empty value instead of a test failure, so tests assert
    // the count before they index into the result.
    static fnd::Value entries() {
        std::string text;
        if (!fnd::files::readText(ErrorLog::filePath(), text)) return {};
        return fnd::json::parse(text);
    }
    // The error is stored as JSON text, not as a dictionary, so it has to be parsed here. With
    // nothing stored the result is false in a condition, which is what EXPECT_FALSE(savedError())
    // relies on.
    static fnd::Value savedError() {
        fnd::Value saved = fnd::UserDefaults::standard().stringForKey(ErrorLog::kSavedErrorKey);
        return saved.isString() ? fnd::json::parse(saved.str()) : fnd::Value();
    }
    // A fatal assertion is allowed only in a function returning void, and it leaves just this
    // helper: the calling test carries on after a failed write.
    static void writeLog(const std::string& text) {
        ASSERT_TRUE(fnd::files::writeAtomically(ErrorLog::filePath(), text));
    }
};

TEST_F(ErrorLogTest, KeepsTheNewestFifteenEntriesOldestFirst) {
    // Seventeen appends against a cap of fifteen push out m0 and m1, so index 0 holds m2 and index
    // 14 holds m16.
    for (int i = 0; i < 17; ++i) Support::addErrorToLog("m" + std::to_string(i), std::to_string(i), "general");
    fnd::Value log = entries();
    ASSERT_EQ(log.count(), ErrorLog::kMaxEntries);
    EXPECT_EQ(log[0]["Message"].str(), "m2");
    EXPECT_EQ(log[14]["Message"].str(), "m16");
    EXPECT_EQ(log[14]["Code"].str(), "16");
    EXPECT_EQ(log[14]["Type"].str(), "general");
    EXPECT_EQ(log[14]["Time"].str(), Support::getFormattedDateAndTime());
    EXPECT_FALSE(savedError());
}

TEST_F(ErrorLogTest, AFileLongerThanTheCapIsCutBackOnTheNextAppend) {
    // The long list goes straight into the file, past the cap that add applies. The append makes
    // 21 entries, and one cut must drop six of them: 6 to 19 remain, followed by the new one.
    fnd::Value big = fnd::Value::array();
    for (int i = 0; i < 20; ++i) big.append(fnd::Value::dictionary({{"Message", std::to_string(i)}}));
    writeLog(fnd::json::write(big));
    Support::addErrorToLog("new", "0", "general");
    fnd::Value log = entries();
    ASSERT_EQ(log.count(), ErrorLog::kMaxEntries);
    EXPECT_EQ(log[0]["Message"].str(), "6");
    EXPECT_EQ(log[14]["Message"].str(), "new");
}

TEST_F(ErrorLogTest, KeepsTextsAsGivenAndWritesAbsentValuesAsNull) {
    // Each part would expose a different kind of damage: %25 a percent-decoding, the bare % use as
    // a format string, the quotes and the final backslash a missing JSON escape.
    const std::string message = "Webview failed with error:50%25 \"quoted\" 100% done\\";
    // The empty braces pass no code at all, which must come back as null and not as an empty text
    // or "0".
    Support::addErrorToLog(message, {}, "webview");
    fnd::Value log = entries();
    ASSERT_EQ(log.count(), 1u);
    EXPECT_EQ(log[0]["Message"].str(), message);
    EXPECT_TRUE(log[0]["Code"].isNull());
    EXPECT_EQ(ErrorLog::readForLaunch(), fnd::json::write(log));
}

TEST_F(ErrorLogTest, TheFileNameBeginsWithTheEscapeCharacter) {
    // The + 1 skips the separator between the directory and the file name.
    std::string name = ErrorLog::filePath().substr(Support::getApplicationDocumentsDirectory().size() + 1);
    EXPECT_EQ(name, "\x1B" "rrorLog.txt");
    // A file with the plain spelling is a different file, so its content must not turn up in the
    // launch value.
    ASSERT_TRUE(fnd::files::writeAtomically(fnd::files::join(Support::getApplicationDocumentsDirectory(), "errorLog.txt"),
                                            "[{\"Message\":\"old\"}]"));
    EXPECT_EQ(ErrorLog::readForLaunch(), std::nullopt);
}

TEST_F(ErrorLogTest, ALogThatNoLongerParsesStaysAndTheFailureIsSaved) {
    // The list is cut off in the middle of an entry. Add must leave these bytes alone, because
    // writing a fresh list would destroy whatever the file still holds.
    writeLog("[{\"Message\":");
    Support::addErrorToLog("first", "1", "json");
    Support::addErrorToLog("second \"quoted\"", "2", "json");
    std::string text;
    ASSERT_TRUE(fnd::files::readText(ErrorLog::filePath(), text));
    EXPECT_EQ(text, "[{\"Message\":");
    fnd::Value saved = savedError();
    ASSERT_TRUE(saved.isDictionary());
    EXPECT_NE(saved["Message"].str().find("JSONArray is not valid JSON"), std::string::npos);
    EXPECT_NE(saved["Message"].str().find("ErrorLog::add [Line "), std::string::npos);
    // Code and type describe the failure to parse, not the rejected entry, which was passed in
    // with "2" and "json".
    EXPECT_EQ(saved["Code"].str(), "3840");
    EXPECT_EQ(saved["Type"].str(), "general");
    EXPECT_EQ(saved["Time"].str(), Support::getFormattedDateAndTime());
}

TEST_F(ErrorLogTest, AFileThatCannotBeWrittenEndsInTheSavedError) {
    // A folder where the file should be: it reads as unreadable and cannot be replaced.
    ASSERT_TRUE(fnd::files::createDirectories(fnd::files::join(ErrorLog::filePath(), "inner")));
    // The quotes in the entry must not upset the saved JSON either; if the saved text fails to
    // parse, the next assertion prints it raw.
    Support::addErrorToLog("lost \"entry\"", "7", "general");
    fnd::Value saved = savedError();
    ASSERT_TRUE(saved.isDictionary()) << fnd::UserDefaults::standard().stringForKey(ErrorLog::kSavedErrorKey).str();
    EXPECT_NE(saved["Message"].str().find("data failed to store to file"), std::string::npos);
    // The number comes from the failed file operation, so the test asks only that it is not zero.
    EXPECT_NE(saved["Code"].str(), "0");
    // Only the newest storing error is kept.
    Support::addErrorToLog("also lost", "8", "general");
    // Two errors kept side by side would need a list, so a dictionary shows that the second
    // replaced the first.
    EXPECT_TRUE(savedError().isDictionary());
}

TEST_F(ErrorLogTest, TheLaunchValueMergesTheLogWithTheSavedError) {
    // The expected values pin a merge done on the text: the saved object goes in before the
    // closing bracket, with a comma only if the list already has an entry. That is why "[ \n]"
    // keeps its inner whitespace. Text that is not a list is passed on unchanged and the saved
    // error is left out.
    const std::string saved = R"({"Message":"s","Code":"0","Type":"general","Time":"t"})";
    struct Case {
        std::optional<std::string> file, saved, expected;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {std::nullopt, saved, "[" + saved + "]"},
        {R"([{"Message":"a"}])", saved, R"([{"Message":"a"},)" + saved + "]"},
        {R"([{"Message":"a"}])", std::nullopt, R"([{"Message":"a"}])"},
        {"not a list", saved, "not a list"},
        // A stored empty list: the saved error is its one entry.
        {"[]", saved, "[" + saved + "]"},
        {"[ \n]", saved, "[ \n" + saved + "]"},
    };
    for (const Case& c : cases) {
        // Clears the file and the saved error together, so that no row inherits either from the
        // row before. The result is false when there was no error.
        ASSERT_FALSE(ErrorLog::remove());
        if (c.file) writeLog(*c.file);
        if (c.saved) fnd::UserDefaults::standard().setObject(ErrorLog::kSavedErrorKey, *c.saved);
        EXPECT_EQ(ErrorLog::readForLaunch(), c.expected) << c.file.value_or("(no file)");
        // Reading leaves both in place.
        EXPECT_EQ(ErrorLog::readForLaunch(), c.expected);
    }
}

TEST_F(ErrorLogTest, AnUnreadableFileGivesOneReadWriteEntry) {
    // A directory at the path exists but cannot be read as a file. Unlike a missing file, which
    // gives no value, this has to be reported as an entry of its own.
    ASSERT_TRUE(fnd::files::createDirectories(ErrorLog::filePath()));
    auto value = ErrorLog::readForLaunch();
    ASSERT_TRUE(value);
    fnd::Value list = fnd::json::parse(*value);
    ASSERT_EQ(list.count(), 1u);
    EXPECT_EQ(list[0]["Type"].str(), "readWrite");
    EXPECT_NE(list[0]["Code"].str(), "0");
}

TEST_F(ErrorLogTest, DeletingRemovesTheFileAndTheSavedError) {
    Support::addErrorToLog("one", "0", "general");
    // Plants a saved error next to the file, since either one alone would still give a launch
    // value. The nullopt below therefore shows that remove() cleared both.
    fnd::UserDefaults::standard().setObject(ErrorLog::kSavedErrorKey, "{}");
    EXPECT_FALSE(ErrorLog::remove());
    EXPECT_FALSE(fnd::files::exists(ErrorLog::filePath()));
    EXPECT_EQ(ErrorLog::readForLaunch(), std::nullopt);
    // Nothing left to delete is not an error.
    EXPECT_FALSE(ErrorLog::remove());
}

TEST_F(ErrorLogTest, AppendsFromSeveralQueuesLoseNothing) {
    // Twelve messages stay below the cap of fifteen, so a missing one can only mean that one
    // writer overwrote another's append, not that the log was trimmed.
    constexpr int kQueues = 4, kEach = 3;
    fnd::Group group;
    for (int q = 0; q < kQueues; ++q) {
        auto queue = fnd::DispatchQueue::serial("writer" + std::to_string(q));
        // q and i are captured by value because the loops move on while the blocks are still
        // waiting in their queues.
        for (int i = 0; i < kEach; ++i)
            group.async(queue, [q, i] { Support::addErrorToLog(std::to_string(q) + "-" + std::to_string(i), "0", "general"); });
    }
    // The file may be read only once all the blocks have finished; a timeout ends the test here
    // instead of comparing a partial log.
    ASSERT_TRUE(group.wait(30));
    std::set<std::string> messages;
    for (const fnd::Value& e : entries().elements()) messages.insert(e["Message"].str());
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(kQueues * kEach));
    EXPECT_FALSE(savedError());
}

}  // namespace

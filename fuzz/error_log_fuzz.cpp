// The error log as read back at launch: any text as the log file, with or without a saved storing
// error of any text. The launch value is the log text merged with the saved error as the log's
// rules say, reading changes nothing, and the next entry either lands last in a log of at most 15
// entries or, when the file is no JSON array, leaves the file alone and is kept as the storing
// error, itself one JSON object.
#include "fuzz/FuzzSupport.h"

#include "app/ErrorLog.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

#include <optional>
#include <string>

namespace {

constexpr const char* kMessage = "fuzz [Line 1] the next entry";

std::optional<std::string> fileText() {
    std::string text;
    if (!fnd::files::exists(ErrorLog::filePath())) return std::nullopt;
    fuzz::require(fnd::files::readText(ErrorLog::filePath(), text), "the log file reads");
    return text;
}

std::optional<std::string> savedError() {
    fnd::Value saved = fnd::UserDefaults::standard().stringForKey(ErrorLog::kSavedErrorKey);
    return saved.isString() ? std::optional<std::string>(saved.str()) : std::nullopt;
}

// What the launch value must be for this log text and saved error.
std::optional<std::string> expectedLaunchValue(const std::optional<std::string>& log,
                                               const std::optional<std::string>& saved) {
    if (!saved) return log;
    if (!log) return "[" + *saved + "]";
    if (!fnd::text::hasSuffix(*log, "]")) return log;
    // A list with nothing in it takes the saved entry without a separator.
    const std::string head = log->substr(0, log->size() - 1);
    const std::size_t last = head.find_last_not_of(" \t\r\n");
    const bool empty = last != std::string::npos && head[last] == '[';
    return head + (empty ? "" : ",") + *saved + "]";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The log and the defaults that keep its storing error are all an input writes.
    fuzz::removeFiles({ErrorLog::filePath(), fnd::UserDefaults::standard().filePath()});

    fuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    const std::string saved(in.line());
    const std::string text(in.rest());
    if (flags & 1) {
        const std::string path = ErrorLog::filePath();
        fuzz::require(fnd::files::createDirectories(path.substr(0, path.rfind('/'))) &&
                          fnd::files::writeAtomically(path, text),
                      "the log file can be written");
    }
    if (flags & 2) fnd::UserDefaults::standard().setObject(ErrorLog::kSavedErrorKey, saved);
    const std::optional<std::string> logBefore = fileText();
    const std::optional<std::string> savedBefore = savedError();

    fuzz::require(ErrorLog::readForLaunch() == expectedLaunchValue(logBefore, savedBefore),
                  "the launch value merges the log and the saved error as the rules say");
    fuzz::require(fileText() == logBefore && savedError() == savedBefore, "reading leaves the log as it was");

    ErrorLog::add(fnd::Value(kMessage), fnd::Value("0"), fnd::Value("general"));
    const std::optional<std::string> logAfter = fileText();
    fuzz::require(logAfter.has_value(), "after an entry there is a log file");
    const fnd::Value entries = fnd::json::parse(*logAfter);
    const fnd::Value before = logBefore ? fnd::json::parse(*logBefore) : fnd::Value::array();
    if (entries.isArray() && logAfter != logBefore) {
        fuzz::require(before.isArray(), "only a log that reads as an array takes the entry");
        fuzz::require(entries.count() >= 1 && entries.count() <= ErrorLog::kMaxEntries, "at most 15 entries");
        fuzz::require(entries[entries.count() - 1]["Message"].stringValue() == kMessage, "the entry lands last");
        return 0;
    }
    fuzz::require(logAfter == logBefore, "a log that takes no entry is left alone");
    const std::optional<std::string> storingError = savedError();
    fuzz::require(storingError.has_value(), "an entry the log cannot take is kept as the storing error");
    const fnd::Value object = fnd::json::parse(*storingError);
    fuzz::require(object.isDictionary() && object.count() == 4 && object["Type"].stringValue() == "general" &&
                      object["Message"].isString() && object["Code"].isString() && object["Time"].isString(),
                  "the storing error is one JSON object of the entry's four keys");
    return 0;
}

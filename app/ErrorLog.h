// The shell's own failure log, handed to the account web application with every launch.
//
// A compact JSON array of at most 15 entries ({"Message", "Code", "Type", "Time"}, oldest first)
// in a file of the documents folder. A failure to store an entry is itself kept, as the one
// saved storing error in the standard user defaults, and travels with the next launch.
// Safe from any thread: appends, reads and deletes are serialised process-wide, so writers on
// several queues never lose each other's entries.
#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

// "<operation> [Line <n>] <text>": the form every error-log message takes.
std::string errorLogMessage(std::string_view prettyFunction, int line, std::string_view text);
#define ERROR_LOG_MESSAGE(text) errorLogMessage(__PRETTY_FUNCTION__, __LINE__, (text))

class ErrorLog {
public:
    // At most this many entries are kept; the oldest goes first.
    static constexpr std::size_t kMaxEntries = 15;
    // User-defaults key of the saved storing error.
    static constexpr const char* kSavedErrorKey = "errorSavingErrors";

    // The log file: its name is the escape character (code 27) followed by "rrorLog.txt", the
    // name existing installations hold their log under.
    static std::string filePath();

    // Appends one entry; an absent value is written as JSON null. Never fails loudly: a storing
    // failure ends in the saved storing error and the entry is dropped.
    static void add(const fnd::Value& message, const fnd::Value& code, const fnd::Value& type);

    // The launch value: the log text merged with the saved storing error; none when there is
    // neither. Leaves the file and the saved error in place.
    static std::optional<std::string> readForLaunch();

    // Removes the saved storing error and the file. A missing file is not an error; any other
    // failure to remove it is returned.
    [[nodiscard]] static fnd::ErrorRef remove();
};

/*
 * Keeps the failure log as one JSON text that is read, changed and written back whole under a
 * single lock. add appends an entry and, when that fails, puts a description of the failure in the
 * user defaults instead. readForLaunch joins both sources into one text without changing either,
 * and remove clears both, so a caller reads first and removes afterwards.
 */
#include "app/ErrorLog.h"

#include "app/Support.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"

#include <mutex>

namespace {

// Every append reads and rewrites the whole file; one lock keeps writers on different queues
// from losing each other's entries.
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

fnd::Value orNull(const fnd::Value& v) { return v.isAbsent() ? fnd::Value::null() : v; }

// One entry as the compact JSON object text the saved storing error and the read failure use.
std::string entryText(const std::string& message, long code, const std::string& type, const std::string& time) {
    // The code is stored as text here, so 5 becomes "5", while add stores its caller's value as
    // given.
    fnd::Value entry = fnd::Value::dictionary({{"Message", message},
                                               {"Code", fnd::format("%li", code)},
                                               {"Type", type},
                                               {"Time", time}});
    return fnd::json::write(entry);
}

}  // namespace

std::string errorLogMessage(std::string_view prettyFunction, int line, std::string_view text) {
    // "static std::optional<std::string> Support::getMachineName()" gives "Support::getMachineName".
    std::string_view name = prettyFunction.substr(0, prettyFunction.find('('));
    // Scans from the right for the last space outside angle brackets. For "void Box<int,
    // long>::put" the space after the comma is met at depth 1 and skipped, the one after "void" at
    // depth 0 ends the scan, and "Box<int, long>::put" remains. Without such a space the whole
    // name is kept.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = name.size(); i-- > 0;) {
        char c = name[i];
        if (c == '>') ++depth;
        else if (c == '<') --depth;
        else if (c == ' ' && depth == 0) {
            start = i + 1;
            break;
        }
    }
    return fnd::format("%s [Line %d] %@", std::string(name.substr(start)), line, text);
}

std::string ErrorLog::filePath() {
    return fnd::files::join(Support::getApplicationDocumentsDirectory(), "\x1B" "rrorLog.txt");
}

void ErrorLog::add(const fnd::Value& message, const fnd::Value& code, const fnd::Value& type) {
    std::lock_guard lock(logMutex());
    // Taken under the lock, so entries are stamped in the order they are appended; a storing error
    // reuses the same time.
    std::string time = Support::getFormattedDateAndTime();
    fnd::Value entry = fnd::Value::dictionary(
        {{"Message", orNull(message)}, {"Code", orNull(code)}, {"Type", orNull(type)}, {"Time", time}});

    const std::string path = filePath();
    fnd::Value entries;
    // Goes out only with a storing error. It holds the code of the latest failure that had one,
    // and 0 if there was none.
    long lastCode = 0;
    if (fnd::files::exists(path)) {
        std::string text;
        fnd::ErrorRef readError;
        if (fnd::files::readText(path, text, &readError)) {
            fnd::ErrorRef parseError;
            fnd::Value parsed = fnd::json::parse(text, &parseError);
            if (parsed.isArray()) {
                // Makes room before appending: 15 stored entries drop to 14 and end at 15 again,
                // and a file with 20 loses its 6 oldest.
                entries = parsed;
                while (entries.count() >= kMaxEntries) entries.removeAt(0);
                entries.append(entry);
            } else if (parseError) {
                lastCode = parseError->code;
            }
        } else {
            // An unreadable file is replaced by a new log.
            if (readError) lastCode = readError->code;
            entries = fnd::Value::array({entry});
        }
    } else {
        entries = fnd::Value::array({entry});
    }

    std::string storingError;
    // True when the file was readable but its text is not a JSON array. Nothing is written then,
    // so the file keeps its content.
    if (!entries.isArray()) {
        storingError = "JSONArray is not valid JSON";
    } else {
        fnd::ErrorRef error;
        std::string bytes = fnd::json::write(entries, false, &error);
        if (error) {
            storingError = fnd::format("Failed to convert JSONArray to data: %@ %@", error->domain, error->localizedDescription);
            lastCode = error->code;
        } else if (!fnd::files::writeAtomically(path, bytes, &error)) {
            storingError = fnd::format("data failed to store to file: %@ %@", error ? error->domain : "",
                                       error ? error->localizedDescription : "");
            if (error) lastCode = error->code;
        }
    }
    if (storingError.empty()) return;

    // Only the most recent storing error is kept; the entry being appended is lost.
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setObject(kSavedErrorKey, entryText(ERROR_LOG_MESSAGE(storingError), lastCode, "general", time));
    defaults.synchronize();
}

std::optional<std::string> ErrorLog::readForLaunch() {
    std::lock_guard lock(logMutex());
    const std::string path = filePath();
    std::optional<std::string> log;
    if (fnd::files::exists(path)) {
        std::string text;
        fnd::ErrorRef error;
        if (fnd::files::readText(path, text, &error)) {
            log = std::move(text);
        } else {
            std::string reason = error ? error->description() : std::string();
            // The read failure is wrapped as a list of one, so the merge below treats it like a
            // log read from the file.
            log = "[" + entryText(ERROR_LOG_MESSAGE(reason), error ? error->code : 0, "readWrite",
                                  Support::getFormattedDateAndTime()) + "]";
        }
    }
    fnd::Value saved = fnd::UserDefaults::standard().stringForKey(kSavedErrorKey);
    if (!saved.isString()) return log;
    if (!log) return "[" + saved.str() + "]";
    // Only text ending exactly in a bracket can be extended; other text is returned unchanged,
    // without the saved error.
    if (!fnd::text::hasSuffix(*log, "]")) return *log;
    std::string head = log->substr(0, log->size() - 1);
    // An empty list takes the saved entry without a separator, so the value stays JSON.
    const std::size_t last = head.find_last_not_of(" \t\r\n");
    // With a saved entry {b}, the log [{a}] becomes [{a},{b}], and [] becomes [{b}] because its
    // head ends in the opening bracket.
    const bool empty = last != std::string::npos && head[last] == '[';
    return head + (empty ? "" : ",") + saved.str() + "]";
}

fnd::ErrorRef ErrorLog::remove() {
    std::lock_guard lock(logMutex());
    auto& defaults = fnd::UserDefaults::standard();
    // Cleared first, so the saved error is gone even if deleting the file fails.
    defaults.removeObjectForKey(kSavedErrorKey);
    defaults.synchronize();
    fnd::ErrorRef error;
    if (fnd::files::remove(filePath(), &error)) return nullptr;
    if (error && error->code == fnd::files::kNoSuchFile) return nullptr;
    // A failure without details still yields an error, because callers read null as success.
    return error ? error : fnd::makeError(fnd::files::kErrorDomain, fnd::files::kWriteUnknown, "The file could not be removed.");
}

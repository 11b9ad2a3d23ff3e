/*
 * Stores settings as one dictionary per domain or suite and hands out typed reads of it. A
 * process-wide registry holds the standard instance and the named suites. Reads pass through
 * current(), which serves the standard defaults from memory and reloads a suite from disk; changes
 * pass through change(), which edits the dictionary and stores the whole of it. The registry's
 * mutex guards which instances exist, and each instance's own mutex guards its contents. Where
 * both are needed, the registry's is taken first, and that order must stay to avoid deadlock.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"

#include <cerrno>
#include <cstdio>
#include <map>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fnd {

namespace {

// The mutex guards every other field. The standard instance is created on first use, so a domain
// set before that needs no reload.
struct Registry {
    std::mutex mutex;
    std::string domain = "com.myorvane.app";
    bool suitesUnavailable = false;
    std::map<std::string, std::shared_ptr<UserDefaults>> suites;
    std::unique_ptr<UserDefaults> standard;
};

// Never destroyed: background queues may still use the defaults while the process exits.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

void logLine(const std::string& line) { std::fprintf(stderr, "UserDefaults: %s\n", line.c_str()); }

// A domain or suite name becomes one folder or file name.
bool usableName(const std::string& name) {
    // "." and ".." would point at a folder instead of naming a new one, a slash would add path
    // levels, and a NUL would cut the path short in C calls.
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// Advisory lock on a file beside the suite's; the suite file itself is replaced by every write.
class FileLock {
public:
    // Blocks until the lock is granted. The open creates the file but not its folder, so the
    // folder must exist first. O_CLOEXEC keeps an executed program from inheriting the descriptor
    // and holding the lock on.
    explicit FileLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            logLine("cannot open the lock " + path);
            return;
        }
        // A signal can interrupt the wait, so that one case is tried again.
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);   // closing releases the lock
    }
    // A copy would close the same descriptor a second time.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// Edits the container behind the handle, so other handles to the same dictionary see the change
// too.
void apply(const Value& all, std::string_view key, const Value& value) {
    if (value.isAbsent())
        all.remove(key);
    else
        all.set(key, value);
}

Value ofKind(Value v, Kind kind) { return v.kind() == kind ? v : Value(); }

}  // namespace

UserDefaults::UserDefaults(std::string name, bool isSuite) : name_(std::move(name)), isSuite_(isSuite) {}

UserDefaults& UserDefaults::standard() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.standard) r.standard = std::make_unique<UserDefaults>(r.domain, false);
    return *r.standard;
}

void UserDefaults::setStandardDomain(const std::string& domain) {
    if (!usableName(domain)) {
        logLine("refused the domain name \"" + domain + "\"");
        return;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.domain = domain;
    if (r.standard) {
        // Readers on other threads hold only the instance's mutex, so the registry's lock alone
        // would not keep them out. The object is changed in place because callers keep the
        // reference that standard() gave them.
        std::lock_guard<std::mutex> own(r.standard->mutex_);
        r.standard->name_ = domain;
        r.standard->loaded_ = false;
        r.standard->values_ = Value();
        // Forgets a failed write of the old domain; otherwise synchronize() would report it for
        // the new one.
        r.standard->lastWriteOk_ = true;
    }
}

std::string UserDefaults::standardDomain() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.domain;
}

std::shared_ptr<UserDefaults> UserDefaults::suite(const std::string& name) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.suitesUnavailable) return nullptr;
    if (!usableName(name)) {
        logLine("refused the suite name \"" + name + "\"");
        return nullptr;
    }
    // One instance per name means that all threads using a suite share its mutex. The lookup
    // leaves an empty slot for a new name, which the next line fills.
    auto& slot = r.suites[name];
    if (!slot) slot = std::make_shared<UserDefaults>(name, true);
    return slot;
}

void UserDefaults::setSuitesUnavailable(bool unavailable) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.suitesUnavailable = unavailable;
}

void UserDefaults::resetForTests() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Drops only the registry's references; a caller that still holds a suite keeps a working
    // instance, while the next suite() call creates another.
    r.suites.clear();
    if (r.standard) {
        std::lock_guard<std::mutex> own(r.standard->mutex_);
        r.standard->loaded_ = false;
        r.standard->values_ = Value();
        r.standard->lastWriteOk_ = true;
    }
}

std::string UserDefaults::filePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return filePathLocked();
}

std::string UserDefaults::filePathLocked() const {
    if (!isSuite_) return files::join(files::join(Home::library(), "Preferences"), name_ + ".json");
    std::string container = files::join(files::join(Home::library(), "Group Containers"), name_);
    return files::join(files::join(container, "Library/Preferences"), name_ + ".json");
}

// The result is a dictionary even on failure, so callers can set keys in it without checking;
// Value ignores a set on other kinds.
Value UserDefaults::load() const {
    const std::string path = filePathLocked();
    std::string text;
    ErrorRef error;
    if (!files::readText(path, text, &error)) {
        // A missing file is the normal state before the first change, so it is not logged.
        if (error && error->code != files::kNoSuchFile) logLine(error->description());
        return Value::dictionary();
    }
    Value all = plist::decode(text);
    if (all.isDictionary()) return all;
    // Keep what could not be read; the file itself is replaced only by the next change.
    const std::string backup = path + ".corrupt";
    std::string kept;
    // The copy is written only when it differs from the unreadable text. A suite loads on each
    // read, and without this test it would log and write again each time.
    if (!files::readText(backup, kept) || kept != text) {
        logLine("cannot read " + path + "; kept as " + backup);
        if (!files::writeAtomically(backup, text)) logLine("cannot keep " + backup);
    }
    return Value::dictionary();
}

bool UserDefaults::store(const Value& all) const {
    const std::string path = filePathLocked();
    std::string text;
    if (!plist::encode(all, text)) {
        logLine("cannot encode the defaults of " + name_);
        return false;
    }
    ErrorRef error;
    std::string folder = path.substr(0, path.rfind('/'));
    if (!files::createDirectories(folder, &error) || !files::writeAtomically(path, text, &error)) {
        logLine(error ? error->description() : "cannot write " + path);
        return false;
    }
    return true;
}

// The returned value shares its container with values_, so it must not leave the class without a
// deep copy.
Value UserDefaults::current() const {
    if (isSuite_) return load();
    if (!loaded_) {
        values_ = load();
        loaded_ = true;
    }
    return values_;
}

void UserDefaults::change(std::string_view key, const Value& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (isSuite_) {
        // The lock file lives in this folder, so the folder has to exist before the lock is
        // opened.
        std::string folder = filePathLocked();
        folder.erase(folder.rfind('/'));
        if (!files::createDirectories(folder)) logLine("cannot create " + folder);
        // Another process may have written since our last look: change only this key of the
        // file as it is now.
        FileLock fileLock(filePathLocked() + ".lock");
        // Must come after the lock is taken: a copy read earlier could lack another process's
        // keys, and storing it would erase them.
        Value all = load();
        apply(all, key, value);
        lastWriteOk_ = store(all);
        return;
    }
    // This is a second handle to the dictionary in values_, so apply() updates memory as well. If
    // the store then fails, reads still give the new value and synchronize() can write it later.
    Value all = current();
    apply(all, key, value);
    lastWriteOk_ = store(all);
}

Value UserDefaults::objectForKey(std::string_view key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The copy is made while the mutex is held, since another thread's change edits the same
    // container.
    return current()[key].deepCopy();
}

Value UserDefaults::stringForKey(std::string_view key) const {
    Value v = objectForKey(key);
    if (v.isString()) return v;
    if (v.isNumber()) return Value(v.stringValue());
    return {};
}

// A missing key reads as 0 here, so it looks the same as a stored 0; objectForKey() tells them
// apart.
long UserDefaults::integerForKey(std::string_view key) const { return objectForKey(key).integerValue(); }
double UserDefaults::doubleForKey(std::string_view key) const { return objectForKey(key).doubleValue(); }
bool UserDefaults::boolForKey(std::string_view key) const { return objectForKey(key).boolValue(); }

Value UserDefaults::arrayForKey(std::string_view key) const { return ofKind(objectForKey(key), Kind::Array); }
Value UserDefaults::dictionaryForKey(std::string_view key) const {
    return ofKind(objectForKey(key), Kind::Dictionary);
}
Value UserDefaults::dateForKey(std::string_view key) const { return ofKind(objectForKey(key), Kind::Date); }
Value UserDefaults::dataForKey(std::string_view key) const { return ofKind(objectForKey(key), Kind::Data); }

void UserDefaults::setObject(std::string_view key, const Value& value) {
    if (value.isAbsent()) {
        change(key, value);
        return;
    }
    // Checking the entry as a whole checks the key's text as well as the value.
    if (!plist::isPropertyList(Value::dictionary({{std::string(key), value}}))) {
        logLine("refused a value that is not a property list for the key \"" + std::string(key) + "\"");
        return;
    }
    // Copied so that the caller's later edits to its own containers do not reach the stored ones.
    change(key, value.deepCopy());
}

void UserDefaults::setInteger(std::string_view key, long value) { setObject(key, Value(value)); }
void UserDefaults::setDouble(std::string_view key, double value) { setObject(key, Value(value)); }
void UserDefaults::setBool(std::string_view key, bool value) { setObject(key, Value(value)); }
void UserDefaults::removeObjectForKey(std::string_view key) { change(key, Value()); }

bool UserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Every change is written at once; only a standard change whose write failed is still due.
    if (!isSuite_ && loaded_ && !lastWriteOk_) lastWriteOk_ = store(values_);
    return lastWriteOk_;
}

Value UserDefaults::dictionaryRepresentation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return current().deepCopy();
}

}  // namespace fnd

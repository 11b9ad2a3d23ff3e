// User defaults: the application's own domain and named (app-group) suites.
//
// Safe from any thread. Values are property lists (see PropertyList.h); setting anything else is
// refused and logged. Reads give deep copies, so changing a result never changes what is stored.
//
// The standard defaults are read once from <home>/Library/Preferences/<domain>.json and then
// served from memory; every change is written through at once (atomically), so a crash loses
// nothing set before it. A named suite is shared with another process (the usage widget): it is
// stored under <home>/Library/Group Containers/<name>/, read again from the file before every
// read, and every change is a read-modify-write of the file under an advisory lock, so two
// processes never lose each other's keys. A file that cannot be read as defaults reads as empty;
// it is kept as "<file>.corrupt" and replaced only by the next change.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace fnd {

class UserDefaults {
public:
    // The application's domain. The home must be set before the first use.
    static UserDefaults& standard();
    // The domain of the standard defaults (default "com.myorvane.app"); switching it makes the
    // standard defaults read the new domain's file.
    static void setStandardDomain(const std::string& domain);
    static std::string standardDomain();
    // The shared instance of a named suite; nullptr when suites are unavailable (an older OS) or
    // the name cannot name a folder.
    static std::shared_ptr<UserDefaults> suite(const std::string& name);
    static void setSuitesUnavailable(bool unavailable);
    // Forgets what is held in memory, as a relaunch would; the files stay.
    static void resetForTests();

    // The stored value (a deep copy), or absent.
    Value objectForKey(std::string_view key) const;
    // A text, or the description of a number; absent for anything else.
    Value stringForKey(std::string_view key) const;
    // The platform's conversions of a number or a text; 0 / false for anything else.
    long integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    bool boolForKey(std::string_view key) const;
    // The value when it is of that kind, else absent.
    Value arrayForKey(std::string_view key) const;
    Value dictionaryForKey(std::string_view key) const;
    Value dateForKey(std::string_view key) const;
    Value dataForKey(std::string_view key) const;

    // Stores a deep copy of a property list; absent removes the key.
    void setObject(std::string_view key, const Value& value);
    void setInteger(std::string_view key, long value);
    void setDouble(std::string_view key, double value);
    void setBool(std::string_view key, bool value);
    void removeObjectForKey(std::string_view key);
    // Writes what is held now; false when the file cannot be written.
    bool synchronize();
    // Every key and value (a deep copy).
    Value dictionaryRepresentation() const;

    // Where this domain is stored.
    std::string filePath() const;

    UserDefaults(std::string name, bool isSuite);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

private:
    Value current() const;                       // caller holds mutex_
    Value load() const;                          // from the file
    bool store(const Value& all) const;          // to the file
    void change(std::string_view key, const Value& value);
    std::string filePathLocked() const;

    mutable std::mutex mutex_;
    std::string name_;
    const bool isSuite_;
    mutable bool loaded_ = false;
    mutable Value values_;                      // the standard defaults held in memory
    bool lastWriteOk_ = true;
};

}  // namespace fnd

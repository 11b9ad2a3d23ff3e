// What the fuzz targets share: the process set-up and a reader that takes an input apart.
//
// libFuzzer runs every input in one process, on its initial thread. setUpProcess() (called from
// LLVMFuzzerInitialize) makes that thread the main thread, switches to the manual clock, gives
// the process a device home of its own, removed at exit, and takes the phone offline: every
// request an input makes is refused before any connection, so no input reaches any host and
// every failure arrives at once. Each target resets the singletons,
// process-wide values and files it touches before every input, so one input never sees another's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

void setUpProcess();
const std::string& home();
// Empties the device home (keeping its standard folders).
void clearHome();
// Removes these files of the home and has the user defaults read their file afresh: cheaper than
// clearHome for a target that knows every file an input can write.
void removeFiles(const std::vector<std::string>& paths);

// The files under the device home at one moment, to put back after an input that changed them.
// A file whose inode, size and modification time are as they were is taken as unchanged without
// reading it: the stores write by replacing the whole file.
class HomeSnapshot {
public:
    void take();
    // The files, relative to the home, that differ from the snapshot: changed, removed or new.
    std::vector<std::string> changed() const;
    // Puts back the files that differ and removes the new ones; returns what differed.
    std::vector<std::string> restore();
    // The contents a file had, or "" when it did not exist.
    std::string contents(const std::string& relativePath) const;

    // What stat says of a file; equal for a file nobody has written since.
    struct Stamp {
        unsigned long inode = 0;
        long size = 0, seconds = 0, nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };

private:
    struct File {
        std::string bytes;
        std::filesystem::perms perms;
        // Refreshed when a file was written again with the same bytes, so it is read only once.
        mutable Stamp stamp;
    };
    bool differs(const std::string& name, const Stamp& now) const;
    std::map<std::string, File> files_;
};

// Reads an input front to back; past its end, bytes read as 0 and texts as empty.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    std::uint8_t byte();
    // One of `n` choices.
    std::size_t choice(std::size_t n) { return n == 0 ? 0 : byte() % n; }
    // Up to the next "\n" (which is consumed), or all that is left.
    std::string_view line();
    std::string_view rest();

private:
    std::string_view rest_;
};

// Stops the process with a message on the error output: a broken invariant is a crash for
// libFuzzer.
[[noreturn]] void fail(const std::string& what);
inline void require(bool condition, const char* what) {
    if (!condition) fail(what);
}

}  // namespace fuzz

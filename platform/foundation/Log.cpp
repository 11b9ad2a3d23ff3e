/*
 * Writes log lines to standard error and optionally keeps them in memory, with one mutex guarding
 * both switches and the kept lines.
 */
#include "platform/foundation/Log.h"

#include <cstdio>
#include <mutex>

namespace fnd {
namespace {

struct LogState {
    std::mutex m;
    bool capturing = false;
    bool echo = true;
    std::vector<std::string> lines;
};

// Never destroyed: code may log while static objects are being torn down at exit.
LogState& state() {
    static LogState* s = new LogState;
    return *s;
}

}  // namespace

void log(std::string_view line) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    if (s.echo) {
        // Line and newline go out in a single write, under the lock, so they stay together.
        std::string out(line);
        out += '\n';
        std::fwrite(out.data(), 1, out.size(), stderr);
        std::fflush(stderr);
    }
    if (s.capturing) s.lines.emplace_back(line);
}

void Log::startCapture() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    s.lines.clear();
    s.capturing = true;
}

void Log::stopCapture() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    s.capturing = false;
}

std::vector<std::string> Log::captured() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    // The copy is made while the lock is held, so later logging cannot change what the caller
    // reads.
    return s.lines;
}

void Log::setEcho(bool echo) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    s.echo = echo;
}

}  // namespace fnd

// The floor of the web benchmarks: a bare client of the browser's protocol on the calling thread.
// It starts the same browser with the same switches as the web engine (a profile folder of its own,
// the protocol on file descriptors 3 and 4), sends calls and reads the NUL-ended messages itself,
// with no reader thread, no main-loop delivery and no HTTP layer: the browser fetches by itself.
#pragma once

#include "platform/foundation/Value.h"

#include <sys/types.h>

#include <deque>
#include <string>

namespace bench {

class BareDevTools {
public:
    // Starts the browser; ok() tells whether it started.
    BareDevTools();
    // Ends the browser and waits for it; removes its profile.
    ~BareDevTools();
    BareDevTools(const BareDevTools&) = delete;
    BareDevTools& operator=(const BareDevTools&) = delete;

    bool ok() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Sends a call (`params` a JSON object text) and returns its id; -1 when the pipe is gone.
    long send(const std::string& method, const std::string& params, const std::string& sessionId = {});
    // Sends a call and reads until its answer; the events read on the way are kept for next().
    fnd::Value call(const std::string& method, const std::string& params, const std::string& sessionId = {});
    // The next message: a kept event first, else one read from the pipe; absent when the pipe is gone.
    fnd::Value next();

    // A page target attached in flat mode, with the Page and Fetch (every request) domains on;
    // "" when the browser did not answer.
    std::string openPage();

private:
    fnd::Value read();

    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    long lastId_ = 0;
    std::string profile_, buffer_;
    std::deque<fnd::Value> kept_;
};

// The memory of a process and all its descendants, in MiB: their peak resident sets (VmHWM)
// summed, which counts the pages they share once per process, and their proportional sets (Pss)
// now, which share those pages out.
struct TreeMemory {
    double peakResidentMiB = 0;
    double proportionalMiB = 0;
};
TreeMemory processTreeMemory(pid_t root);

}  // namespace bench

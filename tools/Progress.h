// What the runnable application prints while it plays a visit: a progress line per step, then
// the requests the stand-ins received during the step, the screen (when it changed) and whether
// the step saw what it expected. Main thread.
#pragma once

#include "tools/Phone.h"

#include <cstddef>
#include <string>

namespace tool {

class Progress {
public:
    Progress(Phone& phone, std::size_t steps) : phone_(phone), steps_(steps) {}

    // "[step n of m] title"
    void begin(const std::string& title);
    // `why` says why a step failed, or what a step that did what it said reports (its later
    // lines indented).
    void end(bool ok, const std::string& why);
    // The next step begun is step `n` (a relaunched process goes on counting).
    void continueAt(std::size_t n) { current_ = n - 1; }

private:
    Phone& phone_;
    std::size_t steps_;
    std::size_t current_ = 0;
    std::string shown_;   // the screen printed last
};

}  // namespace tool

// The console log.
//
// log() writes one line to standard error (a newline is added). Tests can capture the lines
// written and silence the echo. Safe from any thread; lines from two threads never interleave.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fnd {

void log(std::string_view line);

class Log {
public:
    // Starts keeping every line logged from now on (earlier captured lines are dropped).
    static void startCapture();
    // Stops keeping lines; the lines kept so far stay readable.
    static void stopCapture();
    static std::vector<std::string> captured();
    // Whether lines go to standard error (default: yes).
    static void setEcho(bool echo);
};

}  // namespace fnd

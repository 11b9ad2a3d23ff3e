/*
 * Prints the report of a step to standard output in two halves. begin counts the step up and
 * flushes its title at once; end then drains the requests sent meanwhile, the screen and the
 * outcome, and remembers the screen so that an unchanged one shrinks to a line.
 */
#include "tools/Progress.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tool {

namespace {

// A newline at the end of the text adds no blank line, while an empty line inside it prints as the
// bare indent.
void printIndented(const std::string& text, const char* indent) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::printf("%s%s\n", indent, text.substr(start, end - start).c_str());
        start = end + 1;
    }
}

}  // namespace

void Progress::begin(const std::string& title) {
    std::printf("[step %zu of %zu] %s\n", ++current_, steps_, title.c_str());
    std::fflush(stdout);
}

void Progress::end(bool ok, const std::string& why) {
    std::vector<std::string> requests = phone_.takeNewRequests();
    if (!requests.empty()) {
        std::printf("  requests:\n");
        for (const std::string& line : requests) std::printf("    %s\n", line.c_str());
    }
    std::string screen = phone_.screen();
    if (screen == shown_) {
        std::printf("  screen: as before\n");
    } else {
        std::printf("  screen:\n");
        printIndented(screen, "    ");
        shown_ = screen;
    }
    // A step that did what it said may still report something (a fetch result, a request).
    const std::string text = ok ? (why.empty() ? "ok" : "ok: " + why) : "FAILED: " + why;
    // Without a newline this is npos, and substr(0, npos) is the whole text.
    const std::size_t lineEnd = text.find('\n');
    std::printf("  %s\n", text.substr(0, lineEnd).c_str());
    if (lineEnd != std::string::npos) printIndented(text.substr(lineEnd + 1), "    ");
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace tool

#include "fuzz/FuzzSupport.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace fuzz {

namespace {

// Where a broken invariant is reported: the error output as it was at start, which stays open
// when the fuzzer closes the application's own output (-close_fd_mask).
int gReportFd = 2;

std::string& homeSlot() {
    static std::string path;
    return path;
}

void removeHome() {
    std::error_code ignored;
    if (!homeSlot().empty()) std::filesystem::remove_all(homeSlot(), ignored);
}

}  // namespace

void setUpProcess() {
    if (!homeSlot().empty()) return;
    gReportFd = ::dup(2);
    fnd::RunLoop::main();
    fnd::Clock::useManual();
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/myorvane-fuzz-home-XXXXXX";
    if (!::mkdtemp(pattern.data())) fail("cannot make a device home under " + pattern);
    homeSlot() = pattern;
    fnd::Home::setPath(pattern);
    std::atexit(removeHome);
}

const std::string& home() { return homeSlot(); }

void clearHome() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(homeSlot(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    fnd::Home::setPath(homeSlot());
}

std::uint8_t Input::byte() {
    if (rest_.empty()) return 0;
    auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
}

std::string_view Input::line() {
    std::size_t end = rest_.find('\n');
    std::string_view out = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return out;
}

std::string_view Input::rest() {
    std::string_view out = rest_;
    rest_ = {};
    return out;
}

void fail(const std::string& what) {
    const std::string line = "fuzz invariant broken: " + what + "\n";
    (void)!::write(gReportFd, line.data(), line.size());
    std::abort();
}

}  // namespace fuzz

#include "fuzz/FuzzSupport.h"

#include "platform/ui/WebView.h"
#include "platform/net/URLError.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"

#include <cstdlib>
#include <filesystem>
#include <set>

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
    net::setOfflineForTesting(true);
    fnd::RunLoop::main();
    fnd::Clock::useManual();
    // The fuzzed pages need no script: the recording web view keeps runs fast and offline.
    ui::WebView::setDefaultEngine(ui::WebViewEngine::Recording);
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

namespace {

// Every regular file under the home, by its path relative to the home.
std::set<std::string> homeFiles() {
    std::set<std::string> found;
    std::error_code ignored;
    const std::filesystem::path root(homeSlot());
    for (auto it = std::filesystem::recursive_directory_iterator(root, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_regular_file(ignored)) found.insert(std::filesystem::relative(it->path(), root, ignored).string());
    }
    return found;
}

std::string absolute(const std::string& relativePath) { return homeSlot() + "/" + relativePath; }

}  // namespace

void HomeSnapshot::take() {
    files_.clear();
    for (const std::string& name : homeFiles()) {
        File file;
        if (!fnd::files::readText(absolute(name), file.bytes)) fail("cannot read " + name);
        file.perms = std::filesystem::status(absolute(name)).permissions();
        files_.emplace(name, std::move(file));
    }
}

std::vector<std::string> HomeSnapshot::changed() const {
    std::vector<std::string> out;
    const std::set<std::string> now = homeFiles();
    for (const std::string& name : now) {
        auto kept = files_.find(name);
        std::string bytes;
        if (kept == files_.end() || !fnd::files::readText(absolute(name), bytes) || bytes != kept->second.bytes)
            out.push_back(name);
    }
    for (const auto& [name, file] : files_)
        if (!now.count(name)) out.push_back(name);
    return out;
}

std::vector<std::string> HomeSnapshot::restore() const {
    std::vector<std::string> differed = changed();
    for (const std::string& name : differed) {
        auto kept = files_.find(name);
        if (kept == files_.end()) {
            if (!fnd::files::remove(absolute(name))) fail("cannot remove " + name);
            continue;
        }
        const std::string path = absolute(name);
        if (!fnd::files::createDirectories(path.substr(0, path.rfind('/'))) ||
            !fnd::files::writeAtomically(path, kept->second.bytes, nullptr, static_cast<int>(kept->second.perms)))
            fail("cannot put back " + name);
    }
    return differed;
}

std::string HomeSnapshot::contents(const std::string& relativePath) const {
    auto kept = files_.find(relativePath);
    return kept == files_.end() ? std::string() : kept->second.bytes;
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

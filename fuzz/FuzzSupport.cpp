/*
 * Gives fuzz targets a process with its own temporary device home, a way to put that home's files
 * back between inputs, and a reader for the input bytes. setUpProcess comes first, since the file
 * helpers work under the path it stores. A snapshot is taken once at rest; restore then compares
 * the home with it and rewrites or removes only what differs. Failures in set-up or in the
 * snapshot end the process through fail.
 */
#include "fuzz/FuzzSupport.h"

#include "platform/ui/WebView.h"
#include "platform/net/URLError.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fuzz {

namespace {

// Where a broken invariant is reported: the error output as it was at start, which stays open
// when the fuzzer closes the application's own output (-close_fd_mask).
int gReportFd = 2;

// Empty until setUpProcess has made the home, which is also how a second call of it is recognised.
// The string is first used before removeHome is registered with atexit, so it still exists when
// that handler runs.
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
    // mkdtemp replaces the six X's in place, so pattern holds the real path afterwards. An unset
    // or empty TMPDIR falls back to /tmp.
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
    // The loop has removed the standard folders too; setting the same path again is the step that
    // brings them back.
    fnd::Home::setPath(homeSlot());
}

void removeFiles(const std::vector<std::string>& paths) {
    // The result is ignored because a listed file may not have been written by this input. The
    // defaults are reset only after the unlinking, so they cannot pick up the old file.
    for (const std::string& path : paths) ::unlink(path.c_str());
    fnd::UserDefaults::resetForTests();
}

namespace {

using Stamps = std::map<std::string, HomeSnapshot::Stamp>;

HomeSnapshot::Stamp stampOf(const struct stat& st) {
    return {static_cast<unsigned long>(st.st_ino), static_cast<long>(st.st_size), static_cast<long>(st.st_mtim.tv_sec),
            static_cast<long>(st.st_mtim.tv_nsec)};
}

// Every regular file under `root`/`relative`, by its path relative to `root`. This runs before
// every input of the targets that drive the application, so it reads directories with one
// buffer for the whole walk instead of the heap buffer opendir makes for each.
void listFiles(const std::string& root, const std::string& relative, Stamps& found) {
    const int fd = ::open(relative.empty() ? root.c_str() : (root + "/" + relative).c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Names are copied out before any recursion, because the nested calls overwrite the shared
    // static buffer.
    std::vector<std::pair<std::string, unsigned char>> entries;
    static char buffer[16384];
    for (long n; (n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0;) {
        for (long at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            // Records vary in length, so each one says how far away the next begins.
            at += entry->d_reclen;
            const std::string_view name(entry->d_name);
            if (name != "." && name != "..") entries.emplace_back(name, entry->d_type);
        }
    }
    for (const auto& [name, type] : entries) {
        const std::string path = relative.empty() ? name : relative + "/" + name;
        if (type == DT_DIR) {
            listFiles(root, path, found);
            continue;
        }
        // Some file systems report no entry type, so whatever is not marked as a directory is
        // asked for its status. Links are not followed and, being neither directory nor regular
        // file, are left out. fd must stay open until the loop ends, as the names are resolved
        // against it.
        struct stat st;
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) listFiles(root, path, found);
        else if (S_ISREG(st.st_mode)) found.emplace(path, stampOf(st));
    }
    ::close(fd);
}

Stamps homeFiles() {
    Stamps found;
    listFiles(homeSlot(), "", found);
    return found;
}

std::string absolute(const std::string& relativePath) { return homeSlot() + "/" + relativePath; }

}  // namespace

void HomeSnapshot::take() {
    files_.clear();
    for (const auto& [name, stamp] : homeFiles()) {
        File file;
        if (!fnd::files::readText(absolute(name), file.bytes)) fail("cannot read " + name);
        file.perms = std::filesystem::status(absolute(name)).permissions();
        file.stamp = stamp;
        files_.emplace(name, std::move(file));
    }
}

// Goes from cheap to costly: an unknown name is new, an equal stamp means unchanged, and only a
// different stamp has the bytes read. Contents that cannot be read count as different.
bool HomeSnapshot::differs(const std::string& name, const Stamp& now) const {
    auto kept = files_.find(name);
    if (kept == files_.end()) return true;
    if (kept->second.stamp == now) return false;
    std::string bytes;
    if (!fnd::files::readText(absolute(name), bytes) || bytes != kept->second.bytes) return true;
    kept->second.stamp = now;
    return false;
}

std::vector<std::string> HomeSnapshot::changed() const {
    std::vector<std::string> out;
    const Stamps now = homeFiles();
    for (const auto& [name, stamp] : now)
        if (differs(name, stamp)) out.push_back(name);
    // The first pass finds new and changed files, this one those that are gone. No name is listed
    // twice, since this pass takes only names absent from the current listing.
    for (const auto& [name, file] : files_)
        if (!now.count(name)) out.push_back(name);
    return out;
}

std::vector<std::string> HomeSnapshot::restore() {
    std::vector<std::string> differed = changed();
    for (const std::string& name : differed) {
        auto kept = files_.find(name);
        // Not in the snapshot, so the input created it. Only files are removed; a folder made for
        // them stays, and the listing does not report folders.
        if (kept == files_.end()) {
            if (!fnd::files::remove(absolute(name))) fail("cannot remove " + name);
            continue;
        }
        const std::string path = absolute(name);
        // The input may have removed the folder as well, so it is made again before the write. The
        // path always contains a slash, because absolute puts one after the home.
        if (!fnd::files::createDirectories(path.substr(0, path.rfind('/'))) ||
            !fnd::files::writeAtomically(path, kept->second.bytes, nullptr, static_cast<int>(kept->second.perms)))
            fail("cannot put back " + name);
        // The rewritten file has a new inode and time. Without the fresh stamp, the next
        // comparison would have to read its bytes again.
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) fail("cannot see " + name);
        kept->second.stamp = stampOf(st);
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

// From "ab\ncd" this returns "ab" and leaves "cd". With no newline left, substr takes everything
// and the reader is then empty. An empty line and the end of the input both return an empty text.
// The views point into the caller's data, so they last only as long as it does.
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
    // abort skips the atexit handlers, so the device home stays on disk after a broken invariant.
    std::abort();
}

}  // namespace fuzz

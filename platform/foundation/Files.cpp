/*
 * Keeps the process-wide home path and does file work through POSIX calls and std::filesystem.
 * Reads share one template that fills either a byte buffer or a string. Both kinds of write go
 * through one routine that fills a temporary file and renames it over the target, differing only
 * in whether they flush. Failures are mostly carried as errno values and turned into coded errors
 * by readError and writeError, which reach the caller through an optional pointer.
 */
#include "platform/foundation/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fnd {

namespace {

// Guards homeSlot(), which must not be touched without it.
std::mutex& homeMutex() {
    static std::mutex m;
    return m;
}

std::string& homeSlot() {
    static std::string path;
    return path;
}

// Errors are dropped on purpose of the signature: a folder that could not be made shows up when
// something is later written into it.
void createStandardFolders(const std::string& home) {
    std::error_code ec;
    for (const char* sub : {"Documents", "Library", "Library/Caches", "tmp"})
        std::filesystem::create_directories(std::filesystem::path(home) / sub, ec);
}

std::string lastComponent(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// An err of 0 means there is no system cause, and the POSIX code is then left out of the error's
// details.
ErrorRef fileError(long code, const std::string& path, int err, const std::string& what) {
    Value info = Value::dictionary({{"NSFilePath", Value(path)}});
    if (err != 0) info.set("NSPOSIXErrorCode", Value(err));
    return makeError(files::kErrorDomain, code, what, info);
}

// Lets callers pass null when they do not want the details.
void setError(ErrorRef* out, ErrorRef e) {
    if (out) *out = std::move(e);
}

ErrorRef readError(const std::string& path, int err) {
    const std::string name = lastComponent(path);
    if (err == ENOENT || err == ENOTDIR)
        return fileError(files::kNoSuchFile, path, err,
                         "The file \u201c" + name + "\u201d couldn\u2019t be opened because there is no such file.");
    return fileError(files::kReadUnknown, path, err,
                     "The file \u201c" + name + "\u201d couldn\u2019t be opened.");
}

// For a missing folder the message names the last part of path, so callers should pass the folder
// rather than the file in that case.
ErrorRef writeError(const std::string& path, int err) {
    const std::string name = lastComponent(path);
    if (err == ENOSPC || err == EDQUOT)
        return fileError(files::kWriteOutOfSpace, path, err,
                         "The file \u201c" + name + "\u201d couldn\u2019t be saved because there isn\u2019t enough space.");
    if (err == ENOENT || err == ENOTDIR)
        return fileError(files::kNoSuchFile, path, err,
                         "The folder \u201c" + name + "\u201d doesn\u2019t exist.");
    return fileError(files::kWriteUnknown, path, err,
                     "The file \u201c" + name + "\u201d couldn\u2019t be saved.");
}

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // May write less than asked: if 6 of 10 bytes go out, the loop continues at the seventh
        // with 4 left. On false, errno still tells the cause.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The rename is only durable once the folder entry itself reaches the disk.
void syncFolder(const std::string& folder) {
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Not reported as a failure, since the renamed file is already in place.
    if (dfd < 0) return;
    ::fsync(dfd);
    ::close(dfd);
}

// Sink needs clear, reserve and insert, as Bytes and std::string have. If the file cannot be
// opened, out keeps its old content.
template <class Sink>
bool readInto(const std::string& path, Sink& out, ErrorRef* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, readError(path, errno));
        return false;
    }
    struct stat st {};
    // Opening a folder for reading succeeds, so it is refused here. EISDIR is supplied by hand
    // because fstat has set no errno in that case.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        setError(error, readError(path, err));
        return false;
    }
    out.clear();
    // The size is only a hint for reserve. The loop reads to the end of the file, so one that
    // grows meanwhile or reports size 0 still comes through.
    if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may overwrite errno.
            int err = errno;
            ::close(fd);
            // A failed read leaves no partial content behind.
            out.clear();
            setError(error, readError(path, err));
            return false;
        }
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return true;
}

}  // namespace

void Home::setPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(homeMutex());
    homeSlot() = path;
    createStandardFolders(path);
}

// The fallback is stored on first use, so later calls agree on it until setPath changes it. The
// folder functions below call this and take the lock here, so none of them may be called with
// homeMutex() held.
std::string Home::path() {
    std::lock_guard<std::mutex> lock(homeMutex());
    if (homeSlot().empty()) {
        // Nobody picked a home: use one under the system's temporary folder.
        std::error_code ec;
        auto tmp = std::filesystem::temp_directory_path(ec);
        homeSlot() = ((ec ? std::filesystem::path("/tmp") : tmp) / "myorvane-home").string();
        createStandardFolders(homeSlot());
    }
    return homeSlot();
}

std::string Home::documents() { return files::join(path(), "Documents"); }
std::string Home::library() { return files::join(path(), "Library"); }
std::string Home::caches() { return files::join(library(), "Caches"); }
std::string Home::temporary() { return files::join(path(), "tmp"); }

namespace files {

const char* const kErrorDomain = "NSCocoaErrorDomain";

bool exists(const std::string& path, bool* isDirectory) {
    struct stat st {};
    // stat follows symbolic links, so a link to nothing counts as absent.
    bool found = !path.empty() && ::stat(path.c_str(), &st) == 0;
    if (isDirectory) *isDirectory = found && S_ISDIR(st.st_mode);
    return found;
}

bool read(const std::string& path, Bytes& out, ErrorRef* error) {
    return readInto(path, out, error);
}

bool readText(const std::string& path, std::string& out, ErrorRef* error) {
    return readInto(path, out, error);
}

namespace {

// Temporary file in the target's folder, then rename; `durable` adds the flushes of the file and
// of the folder entry.
bool writeThroughTemporary(const std::string& path, std::string_view bytes, ErrorRef* error, int mode, bool durable) {
    std::filesystem::path target(path);
    std::string folder = target.parent_path().string();
    // A bare file name has no parent path; the current folder stands in.
    if (folder.empty()) folder = ".";
    // Same folder as the target, so the rename never crosses a file system.
    std::string tmpl = join(folder, "." + target.filename().string() + "-XXXXXX.tmp");
    // The 4 is the length of ".tmp", which follows the X's. The call writes the chosen name into
    // tmpl, so "a.json" becomes something like ".a.json-Ab12Cd.tmp", and the later rename and
    // unlink use that.
    int fd = ::mkostemps(tmpl.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        setError(error, writeError(errno == ENOENT || errno == ENOTDIR ? folder : path, errno));
        return false;
    }
    int err = 0;
    // The steps stop at the first failure, so errno belongs to it. mkostemps creates the file for
    // its owner only, hence fchmod. The flush comes before the rename, so that the target's name
    // does not reach the disk ahead of its content.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0 || !writeAll(fd, bytes) || (durable && ::fsync(fd) != 0))
        err = errno;
    // Closing can report a delayed write error; an earlier error takes precedence.
    if (::close(fd) != 0 && err == 0) err = errno;
    // Replaces the target in one step. If it fails, the old file is untouched and the temporary
    // one is deleted.
    if (err == 0 && ::rename(tmpl.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmpl.c_str());
        setError(error, writeError(path, err));
        return false;
    }
    if (durable) syncFolder(folder);
    return true;
}

}  // namespace

bool writeAtomically(const std::string& path, std::string_view bytes, ErrorRef* error, int mode) {
    return writeThroughTemporary(path, bytes, error, mode, true);
}

bool writeReplacing(const std::string& path, std::string_view bytes, ErrorRef* error, int mode) {
    return writeThroughTemporary(path, bytes, error, mode, false);
}

bool remove(const std::string& path, ErrorRef* error) {
    std::error_code ec;
    // Does not follow links, so a dangling link can still be removed. remove_all likewise deletes
    // a link and not what it points to.
    auto st = std::filesystem::symlink_status(path, ec);
    if (ec || !std::filesystem::exists(st)) {
        setError(error, readError(path, ENOENT));
        return false;
    }
    std::filesystem::remove_all(path, ec);
    if (ec) {
        setError(error, writeError(path, ec.value()));
        return false;
    }
    return true;
}

bool createDirectories(const std::string& path, ErrorRef* error) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    bool isDir = false;
    // Judged by what is on disk, so a folder that already existed counts as success.
    if (exists(path, &isDir) && isDir) return true;
    int err = ec ? ec.value() : EEXIST;
    // Without this, writeError would say that the folder does not exist.
    if (err == ENOTDIR) err = EEXIST;   // a file stands where a folder should be
    setError(error, writeError(path, err));
    return false;
}

std::vector<std::string> contentsOfDirectory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, and an error midway ends the list early.
    std::filesystem::directory_iterator it(path, ec), end;
    for (; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory order is unspecified. Sorting is by bytes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

// Puts exactly one slash between the parts: "/a//" and "/b" give "/a/b", while "/" and "b" give
// "/b". An empty folder returns the name unchanged, and an empty name returns the folder without
// its trailing slashes.
std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    std::size_t start = name.find_first_not_of('/');
    std::string tail = start == std::string::npos ? std::string() : name.substr(start);
    std::string head = folder;
    while (head.size() > 1 && head.back() == '/') head.pop_back();
    if (tail.empty()) return head;
    if (head == "/") return head + tail;
    return head + "/" + tail;
}

}  // namespace files

}  // namespace fnd

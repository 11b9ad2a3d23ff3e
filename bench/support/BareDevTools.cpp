/*
 * Starts a browser process with two pipes to it and talks its JSON protocol over them from the
 * calling thread. send writes a message, read cuts the incoming bytes into messages at NUL, call
 * waits for the answer with its own id and stores the events that arrive first in kept_, and next
 * hands those out before reading again. Nothing reads the pipe in the background, so messages wait
 * there until one of these methods runs. A separate function adds up the memory of a process tree
 * from /proc.
 */
#include "bench/support/BareDevTools.h"

#include "platform/foundation/Json.h"
#include "platform/web/Browser.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

namespace {

// A descriptor above the ones the child gets, so that dup2 onto 3 and 4 always makes a new one.
int moveUp(int fd) {
    // The copy gets a number of 10 or more. If the second pipe's end sat at 3, the child's first
    // dup2 would overwrite it.
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return moved;
}

}  // namespace

BareDevTools::BareDevTools() {
    char folder[] = "/tmp/bare-devtools-XXXXXX";
    if (!mkdtemp(folder)) return;
    profile_ = folder;
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return;
    toChild[0] = moveUp(toChild[0]);
    fromChild[1] = moveUp(fromChild[1]);
    // The browser with the switches the web engine starts it with.
    std::vector<std::string> args = web::Browser::launchArguments(web::Browser::kDefaultExecutable, profile_);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 3);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 4);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the browser lead a group numbered by its own pid, which the destructor kills
    // as a whole.
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(toChild[0]);
    // With the child's write end still open here, read would not see end of file after the browser
    // exits.
    close(fromChild[1]);
    to_ = toChild[1];
    from_ = fromChild[0];
}

BareDevTools::~BareDevTools() {
    if (to_ >= 0) close(to_);
    if (from_ >= 0) close(from_);
    if (pid_ > 0) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    if (!profile_.empty()) std::filesystem::remove_all(profile_, ignored);
}

long BareDevTools::send(const std::string& method, const std::string& params, const std::string& sessionId) {
    const long id = ++lastId_;
    std::string text = "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method + "\",\"params\":" + params;
    if (!sessionId.empty()) text += ",\"sessionId\":\"" + sessionId + "\"";
    text += "}";
    text.push_back('\0');
    // A pipe may take only part of the text, so the rest goes out in further rounds.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(to_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        done += static_cast<std::size_t>(n);
    }
    return id;
}

fnd::Value BareDevTools::read() {
    for (;;) {
        const std::size_t end = buffer_.find('\0');
        if (end != std::string::npos) {
            fnd::Value message = fnd::json::parse(std::string_view(buffer_).substr(0, end));
            // Bytes after the NUL stay for the next call: if a chunk holds two messages and half a
            // third, the second comes out without touching the pipe.
            buffer_.erase(0, end + 1);
            return message;
        }
        char chunk[65536];
        const ssize_t n = ::read(from_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

fnd::Value BareDevTools::next() {
    if (kept_.empty()) return read();
    fnd::Value message = kept_.front();
    kept_.pop_front();
    return message;
}

fnd::Value BareDevTools::call(const std::string& method, const std::string& params, const std::string& sessionId) {
    const long id = send(method, params, sessionId);
    if (id < 0) return {};
    for (;;) {
        // Reads the pipe directly: next would hand back the events just kept, and the loop would
        // not get to the answer.
        fnd::Value message = read();
        if (message.isAbsent()) return {};
        if (message["id"].integerValue() == id) return message;
        // An event has no id. An answer to another call, such as an earlier bare send, is dropped.
        if (message["id"].isAbsent()) kept_.push_back(message);
    }
}

std::string BareDevTools::openPage() {
    const std::string target =
        call("Target.createTarget", R"({"url":"about:blank"})")["result"]["targetId"].stringValue();
    if (target.empty()) return {};
    const std::string session =
        call("Target.attachToTarget", R"({"targetId":")" + target + R"(","flatten":true})")["result"]["sessionId"]
            .stringValue();
    if (session.empty()) return {};
    call("Page.enable", "{}", session);
    // From here the page's requests pause until the caller answers their Fetch events, so it has
    // to keep reading with next.
    call("Fetch.enable", R"({"patterns":[{"urlPattern":"*"}]})", session);
    return session;
}

TreeMemory processTreeMemory(pid_t root) {
    // Every process's parent, from /proc.
    std::map<pid_t, pid_t> parents;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0) continue;
            std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
            std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
            // The name in parentheses may itself hold spaces or parentheses, so parsing starts
            // after the last one: 42 (a) b) S 7 gives state S and parent 7.
            const std::size_t close = text.rfind(')');
            if (close == std::string::npos) continue;
            char state = 0;
            int parent = 0;
            if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2) parents[pid] = parent;
        }
        closedir(proc);
    }
    double peakKiB = 0, proportionalKiB = 0;
    // Adds the number after a line's leading field name. A file that cannot be opened, as when the
    // process has ended, adds nothing. The colon in Pss: keeps out longer names such as Pss_Anon:.
    const auto sum = [](const std::string& file, const char* field, double& kib) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(field, 0) == 0) kib += std::atof(line.c_str() + std::char_traits<char>::length(field));
    };
    for (const auto& [pid, parent] : parents) {
        bool inTree = false;
        // Climbs from parent to parent: with root 100, process 130 under 120 under 100 is found to
        // be in the tree at the third step. The count check keeps operator[] from adding entries
        // to the map being walked.
        for (pid_t p = pid; p > 1 && !inTree; p = parents.count(p) ? parents[p] : 0) inTree = p == root;
        if (!inTree) continue;
        const std::string folder = "/proc/" + std::to_string(pid);
        sum(folder + "/status", "VmHWM:", peakKiB);
        sum(folder + "/smaps_rollup", "Pss:", proportionalKiB);
    }
    return {peakKiB / 1024, proportionalKiB / 1024};
}

}  // namespace bench

/*
 * Runs the home-folder and file helpers against a real scratch folder under /tmp. The fixture
 * makes a fresh folder for each test, points Home at it and deletes it afterwards, so the paths
 * built by docs() land inside it. Tests write through files::writeAtomically, read the result
 * back, and look for leftover .tmp names to tell whether a write tidied up. Two tests fork a child
 * process, one to kill it in mid-write and one to make its write fail, and the parent then checks
 * what is on disk. The path-joining table at the end needs no fixture and no disk.
 */
#include "platform/foundation/Files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fnd {
namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so the template has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/files_test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        home_ = tmpl;
        Home::setPath(home_);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }

    std::string docs(const std::string& name) const { return files::join(Home::documents(), name); }
    // Uses EXPECT because gtest's ASSERT macros can only return from void functions. A failed read
    // is recorded and the test goes on with whatever text holds.
    static std::string contents(const std::string& path) {
        std::string text;
        EXPECT_TRUE(files::readText(path, text));
        return text;
    }
    static bool hasTemporaryBeside(const std::string& folder) {
        for (const auto& name : files::contentsOfDirectory(folder))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return true;
        return false;
    }

    std::string home_;
};

TEST_F(FilesTest, HomeHasTheStandardFolders) {
    for (const std::string& folder : {Home::documents(), Home::library(), Home::caches(), Home::temporary()}) {
        bool isDir = false;
        EXPECT_TRUE(files::exists(folder, &isDir)) << folder;
        EXPECT_TRUE(isDir) << folder;
        // rfind with position 0 can only match at the very start, so this is a "starts with" test.
        EXPECT_EQ(folder.rfind(home_, 0), 0u) << folder;
    }
    EXPECT_EQ(Home::caches(), home_ + "/Library/Caches");
}

TEST_F(FilesTest, WriteReplacesContentsAndAppliesMode) {
    const std::string path = docs("log.txt");
    ASSERT_TRUE(files::writeAtomically(path, "first"));
    // The explicit length keeps the embedded zero byte, which a plain C string would end at.
    std::string binary("a\0b\xff", 4);
    ASSERT_TRUE(files::writeAtomically(path, binary, nullptr, 0600));
    Bytes bytes;
    ASSERT_TRUE(files::read(path, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), binary);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file-type bits that st_mode also holds. The file already existed from the
    // first write, so this shows that the mode is applied on replacement too.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(files::writeAtomically(path, ""));
    EXPECT_EQ(contents(path), "");
    EXPECT_FALSE(hasTemporaryBeside(Home::documents()));
}

TEST_F(FilesTest, FailuresCarryTheirCodes) {
    const std::string missing = docs("missing.txt");
    struct Case {
        const char* what;
        // Wrapping each operation in the same signature lets one loop check failures from quite
        // different calls.
        std::function<bool(ErrorRef*)> op;
        long code;
    } cases[] = {
        {"read a missing file", [&](ErrorRef* e) { Bytes b; return files::read(missing, b, e); }, files::kNoSuchFile},
        {"read text of a missing file", [&](ErrorRef* e) { std::string s; return files::readText(missing, s, e); }, files::kNoSuchFile},
        {"read a folder", [&](ErrorRef* e) { Bytes b; return files::read(Home::documents(), b, e); }, files::kReadUnknown},
        {"remove a missing file", [&](ErrorRef* e) { return files::remove(missing, e); }, files::kNoSuchFile},
        {"write into a missing folder", [&](ErrorRef* e) { return files::writeAtomically(docs("no/such/file"), "x", e); }, files::kNoSuchFile},
        {"write over a folder", [&](ErrorRef* e) { return files::writeAtomically(Home::caches(), "x", e); }, files::kWriteUnknown},
        {"folder over a file", [&](ErrorRef* e) {
             // The obstacle is made inside the operation itself: "plain" is a file, so "plain/sub"
             // cannot be created below it.
             EXPECT_TRUE(files::writeAtomically(docs("plain"), "x"));
             return files::createDirectories(docs("plain/sub"), e);
         }, files::kWriteUnknown},
    };
    for (const auto& c : cases) {
        // A fresh error for each case, so that one left by the case before cannot satisfy the
        // checks.
        ErrorRef error;
        EXPECT_FALSE(c.op(&error)) << c.what;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->domain, "NSCocoaErrorDomain") << c.what;
        EXPECT_EQ(error->code, c.code) << c.what;
        EXPECT_FALSE(error->localizedDescription.empty()) << c.what;
    }
    EXPECT_FALSE(hasTemporaryBeside(Home::documents()));
}

// A writer killed at any point leaves either the old contents or the new, never a mix.
TEST_F(FilesTest, WriterKilledMidWriteLeavesTheOldContents) {
    const std::string path = docs("store.json");
    ASSERT_TRUE(files::writeAtomically(path, "old contents"));
    // 32 MiB makes the child's write last long enough for the parent to catch it with its
    // temporary file on disk.
    const std::string big(32 << 20, 'n');
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it never reaches TearDown, which would delete the folder
    // the parent is still using.
    if (child == 0) {
        bool ok = files::writeAtomically(path, big);
        ::_exit(ok ? 0 : 1);
    }
    auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls until the temporary file shows up, the child ends by itself, or 20 seconds pass.
    while (!hasTemporaryBeside(Home::documents()) && std::chrono::steady_clock::now() < bound) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            // The child has already been reaped. Setting -1 makes the block below skip it; kill
            // with -1 would signal every process this user may signal.
            child = -1;
            break;
        }
    }
    if (child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    std::string now = contents(path);
    // While the temporary file is still there the replacement has not happened, so only the old
    // text will do. Without one the child may have finished or not yet begun, so either whole text
    // passes.
    if (hasTemporaryBeside(Home::documents()))
        EXPECT_EQ(now, "old contents");
    else
        EXPECT_TRUE(now == "old contents" || now == big);
    // A temporary file left behind by the crash does not stop the next write.
    ASSERT_TRUE(files::writeAtomically(path, "next"));
    EXPECT_EQ(contents(path), "next");
}

TEST_F(FilesTest, FailedWriteKeepsTheOldContentsAndReportsIt) {
    const std::string path = docs("store.json");
    ASSERT_TRUE(files::writeAtomically(path, "old contents"));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file-size limit makes the write fail part-way, as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        // Limits belong to the process, so the parent can still write. With SIGXFSZ ignored, the
        // write that passes 1024 bytes returns an error instead of killing the child.
        struct rlimit limit {1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ErrorRef error;
        // The child's result reaches the parent through its exit status: 0 means that the write
        // failed and gave the expected code.
        bool ok = files::writeAtomically(path, std::string(1 << 20, 'x'), &error);
        ::_exit(!ok && error && error->code == files::kWriteUnknown ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has meaning only if the child exited by itself and was not ended by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contents(path), "old contents");
    EXPECT_FALSE(hasTemporaryBeside(Home::documents()));
}

TEST_F(FilesTest, FoldersAreCreatedListedAndRemovedWhole) {
    const std::string tree = docs("a/b/c");
    ASSERT_TRUE(files::createDirectories(tree));
    ASSERT_TRUE(files::createDirectories(tree));   // already there
    ASSERT_TRUE(files::writeAtomically(files::join(tree, "z.png"), "z"));
    ASSERT_TRUE(files::writeAtomically(docs("a/b/y.png"), "y"));
    // z.png lies one level further down, in c, and is not listed: the listing covers direct
    // children only. A missing folder, checked next, gives an empty list.
    EXPECT_EQ(files::contentsOfDirectory(docs("a/b")), (std::vector<std::string>{"c", "y.png"}));
    EXPECT_TRUE(files::contentsOfDirectory(docs("none")).empty());
    ASSERT_TRUE(files::remove(docs("a")));
    EXPECT_FALSE(files::exists(docs("a")));
    EXPECT_FALSE(files::exists(""));
}

TEST(FilesJoin, JoinsWithOneSlash) {
    // Slashes at the seam collapse to one, so "/a//" and "/b" give "/a/b", while the root keeps
    // its own. An empty side adds no slash: "/a" with "" stays "/a".
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/a", "b", "/a/b"},   {"/a/", "b", "/a/b"}, {"/a//", "/b", "/a/b"}, {"/", "b", "/b"},
        {"", "b", "b"},        {"/a", "", "/a"},     {"a", "b/c", "a/b/c"},
    };
    for (const auto& c : cases) EXPECT_EQ(files::join(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

}  // namespace
}  // namespace fnd

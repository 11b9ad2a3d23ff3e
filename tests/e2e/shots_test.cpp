// A visit's pictures for people: the page of the visit keeps every outside text as text, the
// pictures are numbered to the visit's length, and a scenario played with --shots leaves a real
// picture of each step and of each "shot" beside its page.
#include "tools/Shots.h"

#include "platform/foundation/Files.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ShotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "shots-test-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static ui::ImageRef picture(const fs::path& path) {
        fnd::Bytes bytes;
        if (!fnd::files::read(path.string(), bytes)) return nullptr;
        return ui::Image::imageWithData(bytes);
    }

    // Runs the application with the arguments; its exit status, with what it printed on stderr.
    int runTool(const std::vector<std::string>& args, std::string& errors) {
        const std::string out = (fs::path(folder) / "stdout.txt").string(), err = (fs::path(folder) / "stderr.txt").string();
        const pid_t pid = fork();
        if (pid == 0) {
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(e, 2);
            std::vector<char*> argv{const_cast<char*>(MYORVANE_TOOL)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(MYORVANE_TOOL, argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        errors = read(err);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string folder;
};

TEST_F(ShotsTest, ThePageOfAVisitKeepsOutsideTextsAsText) {
    tool::Shots shots((fs::path(folder) / "pictures").string(), "Visit <of> \"Jordan\" & 'co'");
    std::string error;
    ASSERT_TRUE(shots.open(error)) << error;
    shots.setPainter([] { return ui::Image::imageWithSize({320, 480}, ui::Color::redColor(), 2); });
    shots.setSteps(12);

    shots.beginStep("[step 1 of 12] tap <script>alert(\"x\")</script>");
    shots.endStep(true, "", {"GET /page?a=1&b=<img src=x onerror=alert(1)>", "POST /cmd 'quoted'", "GET /\xff<"});
    shots.beginStep("[step 2 of 12] shot cart");
    ASSERT_TRUE(shots.named("cart", error)) << error;
    shots.endStep(false, "the page said <b>Sorry</b> & \"bye\"", {});
    shots.setPainter(nullptr);
    shots.beginStep("[step 3 of 12] no painter");
    shots.endStep(true, "", {});

    const std::string page = read(fs::path(folder) / "pictures" / "index.html");
    EXPECT_EQ(page, shots.indexPage());
    for (const char* raw : {"<script>", "<img src=x", "<b>Sorry", "'quoted'", "\"Jordan\"", "<of>"})
        EXPECT_EQ(page.find(raw), std::string::npos) << raw;
    for (const char* escaped :
         {"<title>Visit &lt;of&gt; &quot;Jordan&quot; &amp; &#39;co&#39;</title>",
          "<h2>[step 1 of 12] tap &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;</h2>",
          "<li>GET /page?a=1&amp;b=&lt;img src=x onerror=alert(1)&gt;</li>", "<li>POST /cmd &#39;quoted&#39;</li>",
          "<li>GET /\xEF\xBF\xBD&lt;</li>",
          "FAILED: the page said &lt;b&gt;Sorry&lt;/b&gt; &amp; &quot;bye&quot;",
          "<img src=\"step-001.png\" width=\"320\"", "<a href=\"cart.png\">cart.png</a>", "no picture",
          "2 of 12 steps saw what they expected"})
        EXPECT_NE(page.find(escaped), std::string::npos) << escaped;
    // Readable offline: nothing is fetched from elsewhere.
    EXPECT_EQ(page.find("http"), std::string::npos);

    for (const char* file : {"step-001.png", "step-002.png", "cart.png"}) {
        ui::ImageRef image = picture(fs::path(folder) / "pictures" / file);
        ASSERT_TRUE(image) << file;
        EXPECT_EQ(image->pixelWidth(), 640) << file;
        EXPECT_EQ(image->rgba()[0], 255) << file;
    }
    EXPECT_FALSE(fs::exists(fs::path(folder) / "pictures" / "step-003.png"));
    EXPECT_EQ(shots.failures(), 0u);

    EXPECT_EQ(tool::Shots::stepFileName(7, 9), "step-007.png");
    EXPECT_EQ(tool::Shots::stepFileName(12, 12), "step-012.png");
    EXPECT_EQ(tool::Shots::stepFileName(7, 1200), "step-0007.png");
    EXPECT_EQ(tool::Shots::stepFileName(1200, 1200), "step-1200.png");
}

TEST_F(ShotsTest, AFolderThatCannotBeMadeIsAnError) {
    const fs::path file = fs::path(folder) / "a-file";
    std::ofstream(file) << "x";
    tool::Shots shots(file.string(), "visit");
    std::string error;
    EXPECT_FALSE(shots.open(error));
    EXPECT_EQ(error, file.string() + " is not a folder");
}

TEST_F(ShotsTest, AShotNamingAPathOutsideTheFolderStopsTheScenarioBeforeItPlays) {
    const fs::path scenario = fs::path(folder) / "visit.visit";
    std::ofstream(scenario) << "expect Welcome\nshot ../escaped\n";
    const fs::path shots = fs::path(folder) / "shots";
    std::string errors;
    EXPECT_EQ(runTool({"run", scenario.string(), "--shots", shots.string()}, errors), 2);
    EXPECT_NE(errors.find(scenario.string() + ":2: shot \"../escaped\": "), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(fs::path(folder) / "escaped.png"));
    EXPECT_FALSE(fs::exists(shots));
}

}  // namespace

// A visit's pictures for people: the page of the visit keeps every outside text as text, the
// pictures are numbered to the visit's length, and a scenario played with --shots leaves a real
// picture of each step and of each "shot" beside its page.
#include "tools/Shots.h"

#include "tests/support/Pixels.h"

#include "platform/foundation/Files.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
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

    // Starts the application with the arguments, its output going to files in the folder.
    pid_t startTool(const std::vector<std::string>& args) {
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
        return pid;
    }

    // Its exit status, with what it printed on stderr.
    int finish(pid_t pid, std::string& errors) {
        int status = 0;
        waitpid(pid, &status, 0);
        errors = read(fs::path(folder) / "stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int runTool(const std::vector<std::string>& args, std::string& errors) { return finish(startTool(args), errors); }

    std::string folder;
};

// A picture a person can see something in: opaque, and of more than one colour.
void expectDrawn(const ui::ImageRef& image, const std::string& what) {
    ASSERT_TRUE(image) << what << " is not a PNG";
    EXPECT_GT(image->pixelWidth(), 300) << what;
    const auto& px = image->rgba();
    std::set<std::uint32_t> colours;
    std::size_t opaque = 0;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        if (px[i + 3] == 255) ++opaque;
        if (colours.size() < 64) colours.insert(px[i] << 16 | px[i + 1] << 8 | px[i + 2]);
    }
    EXPECT_GT(opaque, px.size() / 4 * 9 / 10) << what << " is mostly transparent";
    EXPECT_GT(colours.size(), 8u) << what << " is blank";
}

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

// The application itself, as a tester runs it: a picture of every step and of each shot, drawn.
TEST_F(ShotsTest, AScenarioPlayedWithShotsLeavesAPictureOfEachStep) {
    const fs::path scenario = fs::path(folder) / "visit.visit";
    std::ofstream(scenario) << "shot launched\n"
                               "task 10020 {\"systemFlagsVO\": {\"geofencingEnabled\": \"Y\"}}\n"
                               "location always\n"
                               "beacons 99/9\n"
                               "expect Explore\n"
                               "shot store-home\n";
    const fs::path shots = fs::path(folder) / "shots";
    std::string errors;
    ASSERT_EQ(runTool({"run", scenario.string(), "--shots", shots.string()}, errors), 0)
        << errors << read(fs::path(folder) / "stdout.txt");

    for (int step = 1; step <= 7; ++step) {
        const std::string file = tool::Shots::stepFileName(step, 7);
        expectDrawn(picture(shots / file), file);
    }
    EXPECT_FALSE(fs::exists(shots / "step-008.png"));
    expectDrawn(picture(shots / "launched.png"), "launched.png");
    ui::ImageRef home = picture(shots / "store-home.png");
    expectDrawn(home, "store-home.png");
    // The store home under the in-store bar, in the carrier's red (read at pixels: a PNG keeps
    // no scale).
    ASSERT_TRUE(home);
    EXPECT_TRUE(testsupport::colorNear(testsupport::pixelAt(*home, 200, 60), testsupport::rgb(0xED1C24), 24));
    const std::string page = read(shots / "index.html");
    EXPECT_NE(page.find("<img src=\"step-007.png\""), std::string::npos);
    EXPECT_NE(page.find("[step 7 of 7] " + scenario.string() + ":6: shot store-home"), std::string::npos);
    EXPECT_NE(page.find("7 of 7 steps saw what they expected"), std::string::npos);
}

// The demo visit of the suite (e2e.demo_visit) runs with --shots into the folder that
// MYORVANE_DEMO_SHOTS names, and this test (e2e.demo_visit_pictures) reads what it left: a drawn
// picture of every step and the page listing them all. Run on its own it has nothing to read.
TEST(DemoShots, TheDemoLeftADrawnPictureOfEveryStepAndItsPage) {
    const char* folder = std::getenv("MYORVANE_DEMO_SHOTS");
    if (!folder) GTEST_SKIP() << "runs after the demo visit, which writes its pictures";
    const fs::path shots(folder);
    std::ifstream in(shots / "index.html");
    std::stringstream page;
    page << in.rdbuf();
    // "N of N steps saw what they expected": every step passed, and the page names how many.
    const std::string text = page.str(), tail = " steps saw what they expected";
    const std::size_t end = text.find(tail), of = text.rfind(" of ", end);
    ASSERT_NE(end, std::string::npos) << "no page in " << folder;
    const std::string all = text.substr(of + 4, end - of - 4);
    const std::size_t steps = std::stoul(all);
    EXPECT_NE(text.find("<p>" + all + " of " + all + tail), std::string::npos);
    ASSERT_GT(steps, 20u);
    for (std::size_t step = 1; step <= steps; ++step) {
        const std::string file = tool::Shots::stepFileName(step, steps);
        EXPECT_NE(text.find("<img src=\"" + file + "\""), std::string::npos) << file;
        fnd::Bytes bytes;
        ASSERT_TRUE(fnd::files::read((shots / file).string(), bytes)) << file;
        expectDrawn(ui::Image::imageWithData(bytes), file);
    }
}

// Against servers (here none answers), the plain run draws the screen when its outline changes:
// the load failure's alert over the splash.
TEST_F(ShotsTest, ThePlainRunDrawsTheScreenWhenItChanges) {
    const fs::path shots = fs::path(folder) / "shots";
    const std::string nowhere = "http://127.0.0.1:9";
    const pid_t pid = startTool({"--account-root", nowhere, "--instore-root", nowhere, "--gateway-root", nowhere,
                                 "--home", (fs::path(folder) / "home").string(), "--shots", shots.string()});
    // The process runs until it is stopped; it is given up to half a minute to show the alert and
    // draw it. On a busy machine the splash alone may have been drawn first: each outline printed
    // is drawn into the next picture, so the alert's is the one numbered by its outline.
    std::string alertPicture;
    for (int i = 0; i < 300; ++i) {
        const std::string out = read(fs::path(folder) / "stdout.txt");
        const std::size_t alert = out.find("Button \"Reload App\"");
        if (alert != std::string::npos) {
            std::size_t outlines = 0;
            for (std::size_t at = out.find("---- screen ----"); at < alert; at = out.find("---- screen ----", at + 1))
                ++outlines;
            alertPicture = "screen-" + std::string(outlines < 10 ? "000" : "00") + std::to_string(outlines) + ".png";
            if (fs::exists(shots / alertPicture)) break;
        }
        usleep(100 * 1000);
    }
    kill(pid, SIGTERM);
    std::string errors;
    EXPECT_EQ(finish(pid, errors), 0) << errors;
    ASSERT_FALSE(alertPicture.empty()) << "no load failure's alert in\n" << read(fs::path(folder) / "stdout.txt");
    ui::ImageRef screen = picture(shots / alertPicture);
    expectDrawn(screen, alertPicture);
    ASSERT_TRUE(screen);
    // The alert's light box in the middle of the screen (it may still be fading in), over the red
    // splash above it.
    const double middleX = screen->pixelWidth() / 2.0, middleY = screen->pixelHeight() / 2.0;
    EXPECT_TRUE(testsupport::colorNear(testsupport::pixelAt(*screen, middleX, middleY), testsupport::rgb(0xFFFFFF), 64));
    const testsupport::Rgba above = testsupport::pixelAt(*screen, middleX, middleY - 200);
    EXPECT_GT(above.r, above.g + 60) << "the splash's red";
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

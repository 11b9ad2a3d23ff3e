// The QA environment screen of a QA build: the environment lists, the recent numbers and roots it
// remembers, and the start page it hands to the web client, checked at the account web server.
#include "tests/app/ShellTest.h"

#include "app/TestViewController.h"

#include "platform/ui/TestDriver.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>

namespace shelltest {
namespace {

using testsupport::AccountWebServer;

// In a QA build the launch stops at the environment screen, and the web client sends nothing until
// Continue is tapped. The tests fill the fields or spin the pickers, call proceed(), and then
// check the request that reaches the account web server and the recent values left in the user
// defaults. Recent values have to be stored before openScreen(), because the screen fills its
// fields and pickers from them when it opens.
class TestScreenTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Set before any launch, as the build kind decides whether the environment screen or the
        // splash screen comes up.
        dev::Device::update([](dev::DeviceFacts& f) { f.qaBuild = true; });
        withoutNotificationSettings();
    }

    std::shared_ptr<TestViewController> openScreen() {
        launch();
        auto screen = client()->testScreen.lock();
        EXPECT_TRUE(screen);
        // No launch request may have gone out yet: the start page is unknown until the screen
        // hands it over.
        EXPECT_TRUE(server.launches().empty());
        return screen;
    }

    // Clears the field first, since the screen may have filled in the newest recent value. An
    // empty text skips the typing and leaves the field empty, which is a case of its own for the
    // tests.
    void setField(const std::weak_ptr<ui::TextField>& field, const std::string& text) {
        auto f = field.lock();
        f->setText("");
        if (!text.empty()) {
            ASSERT_TRUE(driver.type(f, text));
        }
    }

    void proceed() {
        ASSERT_TRUE(driver.tapText("Continue"));
        // Runs the work the tap has queued on the main run loop, so that callers see its results.
        fnd::RunLoop::main().runPending();
    }

    static fnd::Value stored(const char* key) { return fnd::UserDefaults::standard().objectForKey(key); }
    // Asks the screen for the row's view as the picker would, with no view to reuse. The text is
    // empty when the row's view is not a label.
    static std::string rowText(const std::shared_ptr<TestViewController>& screen, ui::PickerView& picker, long row) {
        auto label = std::dynamic_pointer_cast<ui::Label>(
            screen->pickerViewViewForRowForComponentReusingView(picker, row, 0, nullptr));
        return label ? label->text() : "";
    }

    ui::TestDriver driver;
};

TEST_F(TestScreenTest, ListsTheEnvironmentsOfQABuildsOnly) {
    auto postpay = TestViewController::postpayServerRoots();
    auto prepaid = TestViewController::prepaidServerRoots();
    ASSERT_EQ(postpay.size(), 15u);
    ASSERT_EQ(prepaid.size(), 10u);
    EXPECT_EQ(postpay.front(), server.baseUrl());
    // std::equal runs over the prepaid list only, so this says that the ten prepaid roots are the
    // first ten postpay roots in the same order. The roots from index 10 on belong to postpay
    // alone, beginning with a QA one.
    EXPECT_TRUE(std::equal(prepaid.begin(), prepaid.end(), postpay.begin()));
    // The slash matters because the start page's path is resolved against the root: without it the
    // last path segment would be replaced and not extended.
    for (const auto& root : postpay) EXPECT_EQ(root.back(), '/') << root;
    EXPECT_NE(postpay[10].find("/qa01/"), std::string::npos);

    // The same calls now give empty lists, so the build flag is read on each call and not
    // remembered from the first.
    dev::Device::update([](dev::DeviceFacts& f) { f.qaBuild = false; });
    EXPECT_TRUE(TestViewController::postpayServerRoots().empty());
    EXPECT_TRUE(TestViewController::prepaidServerRoots().empty());
}

TEST_F(TestScreenTest, ThePrepaidChoiceStartsTheWebClientThere) {
    // Names under .invalid never resolve, so this root can fill the first row but could not serve
    // a launch. The test therefore picks another root before it continues.
    fnd::UserDefaults::standard().setObject(TestViewController::kRecentURLKey, "https://recent.myorvane.invalid/");
    auto screen = openScreen();
    auto urlPicker = screen->urlPicker.lock();
    EXPECT_EQ(screen->urlTextField.lock()->text(), "https://recent.myorvane.invalid/");
    // One recent root and the 15 postpay roots make 16 rows; after the switch to prepaid it is one
    // and 10, which makes 11.
    EXPECT_EQ(urlPicker->numberOfRowsInComponent(0), 16);
    EXPECT_EQ(screen->versionLabel.lock()->text(), dev::Device::bundleVersion());

    // Prepaid has no QA or user-acceptance roots; the recent root stays first.
    auto control = screen->prepayPostpayControl.lock();
    control->setSelectedSegmentIndex(TestViewController::kPrepaidSegment);
    // The event follows the new index, as it would after a tap, and makes the screen change its
    // list.
    control->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    EXPECT_EQ(urlPicker->numberOfRowsInComponent(0), 11);
    EXPECT_EQ(rowText(screen, *urlPicker, 0), "https://recent.myorvane.invalid/");
    EXPECT_EQ(rowText(screen, *urlPicker, 1), server.baseUrl());

    urlPicker->simulateSpinToRow(1, 0);
    EXPECT_EQ(screen->urlTextField.lock()->text(), server.baseUrl());
    setField(screen->numberTextField, "5551230000");
    proceed();

    testsupport::RecordedRequest launch = waitForLaunch();
    EXPECT_EQ(launch.path, AccountWebServer::kPrepayStart);
    EXPECT_EQ(fields(launch)["mdn"], "5551230000");
    // The client holds the screen weakly, so an empty pointer means that the screen is gone and
    // nothing keeps it alive.
    EXPECT_FALSE(client()->testScreen.lock());
    EXPECT_EQ(stored(TestViewController::kRecentURLKey).str(), server.baseUrl());
    EXPECT_EQ(stored(TestViewController::kRecentMDNsKey), fnd::Value::array({"5551230000"}));
}

TEST_F(TestScreenTest, PickerRowsAreSmallLabelsInsetFromTheEdges) {
    auto screen = openScreen();
    auto urlPicker = screen->urlPicker.lock();
    auto row = std::dynamic_pointer_cast<ui::Label>(
        screen->pickerViewViewForRowForComponentReusingView(*urlPicker, 0, 0, nullptr));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(), server.baseUrl());
    EXPECT_EQ(row->font()->pointSize, 12);
    // 20 points are left free on each side, hence the 40 taken off the width: a picker 320 wide
    // gives a label 280 wide.
    EXPECT_EQ(row->frame(), (ui::Rect{20, 0, urlPicker->bounds().width() - 40, 20}));
    // A label handed in for reuse has to come back as the same object with the new row's text, not
    // as a second label.
    auto reused = screen->pickerViewViewForRowForComponentReusingView(*urlPicker, 1, 0, row);
    EXPECT_EQ(reused, row);
    EXPECT_EQ(row->text(), TestViewController::postpayServerRoots()[1]);
}

// Both lists run from the oldest to the newest number, in the order of the stored array.
struct NumbersCase {
    const char* name;
    std::vector<std::string> stored;
    std::string typed;
    std::vector<std::string> expected;
};

class RecentNumbers : public TestScreenTest, public ::testing::WithParamInterface<NumbersCase> {};

TEST_P(RecentNumbers, AreRememberedNewestLastAndTenAtMost) {
    const NumbersCase& c = GetParam();
    fnd::Value stored = fnd::Value::array();
    for (const auto& n : c.stored) stored.append(n);
    fnd::UserDefaults::standard().setObject(TestViewController::kRecentMDNsKey, stored);
    auto screen = openScreen();
    auto picker = screen->recentNumberPicker.lock();
    // The picker shows the stored numbers and nothing else, so with an empty list it has no rows.
    ASSERT_EQ(picker->numberOfRowsInComponent(0), static_cast<long>(c.stored.size()));
    if (!c.stored.empty()) {
        // The newest shows in the field and in the picker's first row.
        EXPECT_EQ(screen->numberTextField.lock()->text(), c.stored.back());
        EXPECT_EQ(rowText(screen, *picker, 0), c.stored.back());
    }
    setField(screen->numberTextField, c.typed);
    proceed();
    fnd::Value expected = fnd::Value::array();
    for (const auto& n : c.expected) expected.append(n);
    // The class name is needed because the local variable "stored" hides the fixture's function of
    // that name.
    EXPECT_EQ(TestScreenTest::stored(TestViewController::kRecentMDNsKey), expected);
}

// Traced for "EveryCopyGoes": both copies of "a" leave the list a, b, a, then "a" is appended,
// which gives b, a. In "EleventhDropsTheOldest" ten numbers and the new one make eleven, so n0 at
// the front goes. An empty field leaves the list as it was.
INSTANTIATE_TEST_SUITE_P(
    Numbers, RecentNumbers,
    ::testing::Values(
        NumbersCase{"First", {}, "5550000001", {"5550000001"}},
        NumbersCase{"EleventhDropsTheOldest",
                    {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9"},
                    "new",
                    {"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "new"}},
        NumbersCase{"KnownNumberMovesToTheTop", {"a", "b", "c"}, "a", {"b", "c", "a"}},
        NumbersCase{"EveryCopyGoes", {"a", "b", "a"}, "a", {"b", "a"}},
        NumbersCase{"EmptyRecordsNothing", {"a", "b"}, "", {"a", "b"}}),
    [](const ::testing::TestParamInfo<NumbersCase>& info) { return info.param.name; });

// The server's root is known only while the test runs, so the table holds a placeholder that the
// test replaces.
struct RootCase {
    const char* name;
    std::string root;           // "{base}" is the account web server's root
    const char* startPath;      // where the launch POST goes
};

class ServerRoots : public TestScreenTest, public ::testing::WithParamInterface<RootCase> {};

TEST_P(ServerRoots, GiveTheStartPageOrKeepThePreviousOne) {
    const RootCase& c = GetParam();
    std::string root = c.root;
    // 6 is the length of "{base}". A root without the placeholder is typed as it stands.
    if (auto at = root.find("{base}"); at != std::string::npos) root.replace(at, 6, server.baseUrl());
    auto screen = openScreen();
    setField(screen->urlTextField, root);
    proceed();
    EXPECT_TRUE(runUntil([&] { return !server.requests("POST", c.startPath).empty(); })) << c.startPath;
    // The text is remembered as typed even when it was no usable root and the previous start page
    // was kept.
    EXPECT_EQ(stored(TestViewController::kRecentURLKey).str(), root);
}

// "{base}qa/" ends in a slash, so the page is added below /qa/. In "{base}qa/root" the last
// segment counts as a file and is replaced, which leads to the same page.
INSTANTIATE_TEST_SUITE_P(
    Roots, ServerRoots,
    ::testing::Values(RootCase{"EmptyKeepsThePrevious", "", "/hybridClient/index.html"},
                      RootCase{"NotAURLKeepsThePrevious", "not a root", "/hybridClient/index.html"},
                      RootCase{"Folder", "{base}qa/", "/qa/hybridClient/index.html"},
                      RootCase{"NoTrailingSlashResolvesAgainstTheParent", "{base}qa/root",
                               "/qa/hybridClient/index.html"}),
    [](const ::testing::TestParamInfo<RootCase>& info) { return info.param.name; });

}  // namespace
}  // namespace shelltest

// Launches driven as the platform drives them, each checked at the first launch POST the account
// web server receives; and the steps around the background.
#include "tests/app/ShellTest.h"

#include "app/Support.h"
#include "datameter/QRLDataMeterUsageCache.h"

#include "platform/device/Pasteboard.h"
#include "platform/ui/ImageView.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/UserDefaults.h"

#include <functional>

namespace shelltest {
namespace {

// Starts the simulated application, plays the user's and the push service's answers, and inspects
// what reaches the account web server. The order is what counts: the device is prepared before the
// launch, the settings prompt is answered next, and the push service can answer only after the
// application has asked it for a token. The table checks path, query and fields of the first POST
// for each route through these steps. The tests after it cover when loads happen, the stored token
// fingerprint, and the way into the background and back.
const fnd::Bytes kDeviceToken = {0x0a, 0x1b, 0xff, 0x00, 0x42};
// Two lower-case hex digits for each byte, leading zeros kept: 0x0a gives "0a" and 0x00 gives
// "00", so five bytes make ten characters.
constexpr const char* kDeviceTokenText = "0a1bff0042";

// None leaves the prompt open. Allow grants the settings but leaves the token request unanswered;
// the last two values add the push service's reply to it.
enum class Answer { None, Refuse, Allow, AllowThenToken, AllowThenFail };

// The expected fields are compared with the first POST only, so a row says nothing about later
// loads.
struct LaunchCase {
    const char* name;
    std::function<void()> device;        // set-up of the simulated phone
    std::optional<std::string> url;      // launched to open this URL
    Answer answer;                       // what the user and the push service answer
    const char* path;
    const char* query;
    Fields expected;                     // "" as a value: the field must be absent
};

class LaunchSequence : public ShellTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchSequence, FirstLaunchPost) {
    const LaunchCase& c = GetParam();
    // May be null in a row, and calling an empty std::function throws. It runs before launch()
    // because the application reads these facts while it starts.
    if (c.device) c.device();
    launch(c.url);
    switch (c.answer) {
        case Answer::None: break;
        case Answer::Refuse: ASSERT_TRUE(application().answerUserNotificationSettings(0)); break;
        case Answer::Allow:
        case Answer::AllowThenToken:
        case Answer::AllowThenFail:
            ASSERT_TRUE(application().answerUserNotificationSettings(7));
            // Lets the pending main loop work run, so that the application's request for a token
            // is in place before the push service replies to it.
            fnd::RunLoop::main().runPending();
            if (c.answer == Answer::AllowThenToken) {
                ASSERT_TRUE(application().answerRemoteRegistration(kDeviceToken));
            } else if (c.answer == Answer::AllowThenFail) {
                ASSERT_TRUE(application().failRemoteRegistration(fnd::makeError("NSCocoaErrorDomain", 3010, "no push")));
            }
            break;
    }
    // Blocks until the server has received a launch POST; a row whose answer leads to no load
    // fails here.
    testsupport::RecordedRequest first = waitForLaunch();
    EXPECT_EQ(first.path, c.path);
    EXPECT_EQ(first.query, c.query);
    EXPECT_EQ(first.header("Cache-Control"), "no-cache");
    Fields f = fields(first);
    for (const auto& [key, value] : c.expected) {
        if (value.empty()) {
            EXPECT_FALSE(has(f, key)) << key;
        } else {
            EXPECT_EQ(f[key], value) << key;
        }
    }
}

// "jtkRegisterInd" records the outcome: R for refused settings, F for a failed registration, N
// otherwise. Allow without a token reply is enough in the prepaid row, while other launches keep
// waiting for that reply. In the deep link row the % of "%20" is itself escaped to "%25", which
// turns "usage%20details" into "usage%2520details".
const LaunchCase kLaunches[] = {
    {"NoNotificationSettings", withoutNotificationSettings, std::nullopt, Answer::None,
     "/hybridClient/index.html", "", {{"sourceID", "jtk"}, {"jtkRegisterInd", "N"}, {"mottoken", ""}}},
    {"SettingsAllowedWithoutDataMeter", [] { Support::storeSourceServer(std::string("PrePay")); }, std::nullopt,
     Answer::Allow, "/prepayhybrid/myaccprepaid", "", {{"source_server", "PrePay"}, {"mottoken", ""}}},
    {"SettingsRefused", nullptr, std::nullopt, Answer::Refuse, "/hybridClient/index.html", "",
     {{"jtkRegisterInd", "R"}, {"mottoken", ""}}},
    {"Token", nullptr, std::nullopt, Answer::AllowThenToken, "/hybridClient/index.html", "",
     {{"mottoken", kDeviceTokenText}, {"jtkRegisterInd", "N"}}},
    {"RegistrationFailure", nullptr, std::nullopt, Answer::AllowThenFail, "/hybridClient/index.html", "",
     {{"jtkRegisterInd", "F"}, {"mottoken", ""}}},
    // The sign-on callback loads at once, before the user answers the settings prompt.
    {"SignOnCallback", nullptr, std::string("oidc://signon?alias=a1&callback_url=https%3A%2F%2Fexample.com%2Fdone"),
     Answer::None, "/hybridClient/index.html", "", {{"sourceID", "jtk"}}},
    {"DeepLink", nullptr, std::string("openjtk://?pageType=usage%20details&campaign=spring"), Answer::Refuse,
     // The page type stays as the link escaped it and is escaped once more in the start URL.
     "/hybridClient/index.html", "usage%2520details", {{"sourceID", "jtk_url"}, {"campaign", "spring"}}},
    {"OtherScheme", nullptr, std::string("myorvane://anything"), Answer::None, "/hybridClient/index.html", "",
     {{"sourceID", "jtk_url"}}},
};

INSTANTIATE_TEST_SUITE_P(Launches, LaunchSequence, ::testing::ValuesIn(kLaunches),
                         [](const ::testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

class LaunchTest : public ShellTest {
protected:
    // The user allows notifications and the push service hands out the token.
    Fields launchWithToken() {
        // The checks below are non-fatal because a function that returns a value cannot use the
        // fatal ones.
        launch();
        EXPECT_TRUE(application().answerUserNotificationSettings(7));
        fnd::RunLoop::main().runPending();
        EXPECT_TRUE(application().answerRemoteRegistration(kDeviceToken));
        return fields(waitForLaunch());
    }
};

TEST_F(LaunchTest, NothingLoadsBeforeThePushOutcome) {
    launch();
    EXPECT_TRUE(application().isNotificationSettingsPromptPending());
    // Allowing the settings is only half of the outcome. The token has been requested once but not
    // delivered, so there must be neither a web view nor a POST.
    ASSERT_TRUE(application().answerUserNotificationSettings(7));
    settle();
    EXPECT_EQ(application().remoteRegistrationRequestCount(), 1);
    EXPECT_FALSE(client()->webview);
    EXPECT_TRUE(server.launches().empty());
}

TEST_F(LaunchTest, SignOnLaunchLoadsAgainAfterThePushOutcome) {
    launch("oidc://signon");
    // The callback loads while the prompt is still open. The refusal then counts as the push
    // outcome and brings the second load.
    waitForLaunch(1);
    ASSERT_TRUE(application().answerUserNotificationSettings(0));
    waitForLaunch(2);
    EXPECT_TRUE(client()->testScreen.expired());
}

TEST_F(LaunchTest, SameTokenAndSubscriberKeepTheRegistrationFlags) {
    // The user defaults keep a hash of the token text under "mottoken", while the form field of
    // the same name carries the token itself.
    std::string fingerprint = *Support::hashStringWithSHA256(std::string(kDeviceTokenText));
    fnd::UserDefaults::standard().setObject("mottoken", fingerprint);
    QRLDataMeterUsageCache().setDmRegisteredAck("Y");
    Fields f = launchWithToken();
    EXPECT_EQ(f["mottoken"], kDeviceTokenText);
    EXPECT_EQ(f["dMRegisterInd"], "Y");
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("mottoken"), fnd::Value(fingerprint));
}

TEST_F(LaunchTest, AnotherTokenStoresItsFingerprintAndResetsTheFlags) {
    // Any text other than the fingerprint makes the token count as changed. The acknowledgement
    // set next must then be dropped, so "dMRegisterInd" is missing from the POST.
    fnd::UserDefaults::standard().setObject("mottoken", "older");
    QRLDataMeterUsageCache().setDmRegisteredAck("Y");
    Fields f = launchWithToken();
    EXPECT_FALSE(has(f, "dMRegisterInd"));
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("mottoken"),
              fnd::Value(*Support::hashStringWithSHA256(std::string(kDeviceTokenText))));
}

TEST_F(LaunchTest, BackgroundCoversTheClientAndForegroundReportsTheTimeAway) {
    withoutNotificationSettings();
    launch();
    // The page has to be there first, since the pause and resume scripts are evaluated in it.
    waitForPage();
    // Filled just before the switch, so the zero items below show that going to the background
    // emptied the pasteboard.
    dev::Pasteboard::general().setString("copied account number");
    application().enterBackground();
    EXPECT_EQ(dev::Pasteboard::general().numberOfItems(), 0);
    // The cover is found by its tag, which the check after the return uses again to see that it is
    // gone.
    auto cover = std::dynamic_pointer_cast<ui::ImageView>(client()->view()->viewWithTag(1000));
    ASSERT_TRUE(cover);
    ASSERT_TRUE(cover->image());
    EXPECT_EQ(cover->image()->name(), "Default.png");

    // 2.5 seconds away must reach the page as milliseconds: onResume(2500).
    advance(2.5);
    application().enterForeground();
    EXPECT_FALSE(client()->view()->viewWithTag(1000));
    auto scripts = client()->webview->evaluatedScripts();
    // Guards the index below: with fewer than two scripts, size() - 2 would wrap around to a huge
    // number.
    ASSERT_GE(scripts.size(), 2u);
    EXPECT_EQ(scripts[scripts.size() - 2], "onPause();");
    EXPECT_EQ(scripts.back(), "onResume(2500);");
    // Zero stands for no time recorded, so the next return cannot count this stay again.
    EXPECT_EQ(appDelegate->timeEnteredBackground, 0);
}

TEST_F(LaunchTest, OverlayStatusFollowsItsObject) {
    withoutNotificationSettings();
    launch();
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The state travels as the notification's object: 1 means the overlay is showing, 2 that it is
    // gone.
    center.post(kOverlayStatusNotification, 1);
    EXPECT_TRUE(appDelegate->geoFencingDisplaying);
    center.post(kOverlayStatusNotification, 2);
    EXPECT_FALSE(appDelegate->geoFencingDisplaying);
}

}  // namespace
}  // namespace shelltest

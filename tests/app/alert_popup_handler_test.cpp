// The reload alert and the connection warning, as alert controllers and as alert views: one
// reload alert at a time, held back while the in-store or sign-on overlay covers the web client
// and shown again when it leaves, and the warning giving way to both.
#include "tests/app/ShellTest.h"

#include "app/AlertPopupHandler.h"
#include "app/BaseViewController.h"

#include "platform/ui/TestDriver.h"
#include "platform/foundation/NotificationCenter.h"

namespace shelltest {
namespace {

class AlertPopupHandlerTest : public ShellTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        bool controllers = GetParam();
        dev::Device::update([controllers](dev::DeviceFacts& f) { f.capabilities.alertControllers = controllers; });
        withoutNotificationSettings();
        launch();
        waitForLaunch();
    }

    std::shared_ptr<AlertPopupHandler> alerts() const { return AlertPopupHandler::sharedHandler(); }

    // What the in-store mode posts as its root covers (1) or uncovers (0) the web client.
    void overlay(int status) {
        fnd::NotificationCenter::defaultCenter().post(kOverlayStatusNotification, fnd::Value(status));
        fnd::RunLoop::main().runPending();
    }

    // The alert on screen is of the kind the platform offers.
    void expectKindOnScreen() const {
        auto presented = appDelegate->baseViewController->presentedViewController();
        if (GetParam()) {
            EXPECT_TRUE(std::dynamic_pointer_cast<ui::AlertController>(presented));
            EXPECT_FALSE(ui::AlertView::topAlertView());
        } else {
            EXPECT_FALSE(presented);
            EXPECT_TRUE(ui::AlertView::topAlertView());
        }
    }

    ui::TestDriver driver;
};

TEST_P(AlertPopupHandlerTest, OneReloadAlertAtATimeWhoseButtonRestartsTheWebClient) {
    alerts()->displayReloadPopup("Error", "first failure");
    alerts()->displayReloadPopup("Error", "second failure");
    ASSERT_TRUE(driver.hasAlert());
    expectKindOnScreen();
    EXPECT_EQ(driver.alertTitle(), "Error");
    EXPECT_EQ(driver.alertMessage(), "first failure");
    EXPECT_EQ(driver.alertButtonTitles(), std::vector<std::string>{"Reload App"});
    EXPECT_TRUE(alerts()->reloadAlertShowing());

    ASSERT_TRUE(driver.pressAlertButton("Reload App"));
    EXPECT_FALSE(driver.hasAlert());
    EXPECT_FALSE(alerts()->reloadAlert);
    waitForLaunch(2);
}

TEST_P(AlertPopupHandlerTest, AFailureUnderTheInStoreOverlayIsShownWhenItLeaves) {
    overlay(1);
    alerts()->displayReloadPopup("Error", "timed out");
    EXPECT_FALSE(driver.hasAlert());
    EXPECT_TRUE(alerts()->reloadAlertSupressed);
    EXPECT_FALSE(alerts()->reloadAlertShowing());

    overlay(0);
    ASSERT_TRUE(driver.hasAlert());
    expectKindOnScreen();
    EXPECT_EQ(driver.alertMessage(), "timed out");
    EXPECT_FALSE(alerts()->reloadAlertSupressed);
}

TEST_P(AlertPopupHandlerTest, AnAlertOnScreenGoesOffUnderTheOverlayWithoutRestartingAndComesBack) {
    alerts()->displayReloadPopup("Error", "load failed");
    ASSERT_TRUE(driver.hasAlert());
    overlay(1);
    EXPECT_FALSE(driver.hasAlert());
    EXPECT_TRUE(alerts()->reloadAlertSupressed);
    // A second cover changes nothing; a failure meanwhile replaces the held alert.
    overlay(1);
    alerts()->displayReloadPopup("Error", "failed again");
    EXPECT_FALSE(driver.hasAlert());
    settle();
    EXPECT_EQ(server.launches().size(), 1u);

    overlay(0);
    ASSERT_TRUE(driver.hasAlert());
    EXPECT_EQ(driver.alertMessage(), "failed again");
    ASSERT_TRUE(driver.pressAlertButton("Reload App"));
    waitForLaunch(2);
}

TEST_P(AlertPopupHandlerTest, SignOnHoldsTheAlertUntilItsRegistrationCompletes) {
    server.reply("POST", testsupport::AccountWebServer::kRegisterAlias, testsupport::Reply::neverAnswers());
    for (bool storeCovers : {false, true}) {
        SCOPED_TRACE(storeCovers ? "in-store overlay covers" : "nothing else covers");
        ASSERT_TRUE(application().openURLFromApplication(
            "oidc://signon?alias=a1&callback_url=https%3A%2F%2Fexample.com%2Fdone", "com.example.signon"));
        ASSERT_TRUE(runUntil([&] { return appDelegate->mobileSSOLoadDisplaying; }));
        ASSERT_TRUE(server.waitForHeld(1));
        alerts()->displayReloadPopup("Error", "load failed");
        EXPECT_FALSE(driver.hasAlert());
        if (storeCovers) overlay(1);

        ASSERT_TRUE(server.answerHeld(0, testsupport::Reply::withStatus(200)));
        ASSERT_TRUE(runUntil([&] { return !appDelegate->mobileSSOLoadDisplaying; }));
        EXPECT_EQ(driver.hasAlert(), !storeCovers);
        if (storeCovers) {
            overlay(0);
            EXPECT_TRUE(driver.hasAlert());
        }
        ASSERT_TRUE(driver.pressAlertButton("Reload App"));
    }
}

TEST_P(AlertPopupHandlerTest, TheConnectionWarningIsForgottenWhenConfirmed) {
    alerts()->displayConnectionManagerPopup("Warning", "Unable to connect to network. Please check your network connection: -1004");
    ASSERT_TRUE(driver.hasAlert());
    expectKindOnScreen();
    EXPECT_EQ(driver.alertTitle(), "Warning");
    EXPECT_EQ(driver.alertButtonTitles(), std::vector<std::string>{"OK"});
    EXPECT_TRUE(alerts()->connectionManagerPopupShowing());

    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_FALSE(driver.hasAlert());
    EXPECT_FALSE(alerts()->connectionManagerAlert);
}

TEST_P(AlertPopupHandlerTest, TheConnectionWarningGivesWayToTheReloadAlertAndTheOverlays) {
    // Under the overlay nothing shows, and nothing is kept for later.
    overlay(1);
    alerts()->displayConnectionManagerPopup("Warning", "w");
    EXPECT_FALSE(driver.hasAlert());
    overlay(0);
    EXPECT_FALSE(driver.hasAlert());

    // A warning on screen goes when the overlay comes and does not come back.
    alerts()->displayConnectionManagerPopup("Warning", "w");
    ASSERT_TRUE(driver.hasAlert());
    overlay(1);
    EXPECT_FALSE(driver.hasAlert());
    overlay(0);
    EXPECT_FALSE(driver.hasAlert());

    // A reload alert replaces it, and no warning shows over the reload alert.
    alerts()->displayConnectionManagerPopup("Warning", "w");
    alerts()->displayReloadPopup("Error", "load failed");
    EXPECT_EQ(driver.alertTitle(), "Error");
    EXPECT_FALSE(alerts()->connectionManagerAlert);
    alerts()->displayConnectionManagerPopup("Warning", "w");
    EXPECT_EQ(driver.alertTitle(), "Error");
    EXPECT_FALSE(alerts()->connectionManagerAlert);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, AlertPopupHandlerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "AlertController" : "AlertView";
                         });

}  // namespace
}  // namespace shelltest

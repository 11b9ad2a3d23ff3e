/*
 * Checks alerts from both sides: what the delegate or action handlers are told and in which order,
 * and what a user could see and press. The fixture puts an empty root controller in a key window,
 * and a test driver finds the front alert, presses its buttons and types into its fields. Delegate
 * calls are written to a log as strings, so one comparison covers both the calls and their order.
 */
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ui;
using Log = std::vector<std::string>;

struct AlertLog : AlertViewDelegate {
    Log log;
    std::string typed;
    void alertViewClickedButtonAtIndex(AlertView& a, long i) override {
        log.push_back("clicked " + std::to_string(i));
        // The text is read during the click callback, which comes before the dismissal callbacks.
        // Alerts without a text field return null here and leave `typed` alone.
        if (auto f = a.textFieldAtIndex(0)) typed = f->text();
    }
    void willPresentAlertView(AlertView&) override { log.push_back("will present"); }
    void alertViewWillDismissWithButtonIndex(AlertView&, long i) override { log.push_back("will dismiss " + std::to_string(i)); }
    void alertViewDidDismissWithButtonIndex(AlertView&, long i) override { log.push_back("did dismiss " + std::to_string(i)); }
};

class AlertTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        // The base goes first, so the clock and home are in place before any window or controller
        // is made.
        AppTest::SetUp();
        window = std::make_shared<Window>();
        root = std::make_shared<ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    WindowRef window;
    ViewControllerRef root;
    TestDriver driver;
};

// The cancel button takes index 0 and the other titles follow, so pressing "OK" must be reported
// as 1 in every callback that carries an index.
TEST_F(AlertTest, AlertViewButtonsTellTheDelegateInOrder) {
    auto delegate = std::make_shared<AlertLog>();
    auto alert = std::make_shared<AlertView>("Remove Item", "Are you sure you want to remove this item?", delegate,
                                             "Cancel", std::vector<std::string>{"OK"});
    EXPECT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_FALSE(driver.hasAlert());
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(driver.alertTitle(), "Remove Item");
    EXPECT_EQ(driver.alertButtonTitles(), (Log{"Cancel", "OK"}));
    // Only a weak reference is left to the test, so the expiry check further down proves that
    // dismissal drops the last strong one.
    std::weak_ptr<AlertView> weak = alert;
    alert.reset();   // a shown alert keeps itself alive

    EXPECT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_EQ(delegate->log, (Log{"will present", "clicked 1", "will dismiss 1", "did dismiss 1"}));
    EXPECT_FALSE(driver.hasAlert());
    EXPECT_TRUE(weak.expired());
    // With no alert left, a press has nothing to hit and reports false.
    EXPECT_FALSE(driver.pressAlertButton("OK"));
}

TEST_F(AlertTest, TheLastShownIsOnTopAndDismissingInCodeSkipsClicked) {
    auto first = std::make_shared<AlertLog>(), second = std::make_shared<AlertLog>();
    auto reload = std::make_shared<AlertView>("Error", "A communication error has occurred.", first, "Reload App");
    auto warning = std::make_shared<AlertView>("Warning", "Unable to connect to network.", second, "OK");
    reload->show();
    warning->show();
    EXPECT_EQ(driver.alertTitle(), "Warning");
    EXPECT_EQ(AlertView::visibleAlertViews().size(), 2u);

    // The index is passed through as given, even though no button has it: -10 reaches both
    // dismissal callbacks, and no "clicked" entry appears. The alert on top is not disturbed.
    reload->dismissWithClickedButtonIndex(-10, false);   // held back under an overlay
    EXPECT_EQ(first->log, (Log{"will present", "will dismiss -10", "did dismiss -10"}));
    EXPECT_FALSE(reload->isVisible());
    EXPECT_EQ(driver.alertTitle(), "Warning");
    driver.pressAlertButtonAtIndex(0);
    EXPECT_EQ(second->log.back(), "did dismiss 0");
    // A dismissed alert can be shown again as long as the test still holds it.
    reload->show();   // shown again later
    EXPECT_EQ(driver.alertTitle(), "Error");
}

TEST_F(AlertTest, APlainTextInputAlertHandsTheTextToTheDelegate) {
    auto delegate = std::make_shared<AlertLog>();
    auto help = std::make_shared<AlertView>("Get Help", "Your name", delegate, "Cancel", std::vector<std::string>{"Continue"});
    help->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    // The plain style has a single field, at index 0, so index 1 gives null.
    EXPECT_EQ(help->textFieldAtIndex(1), nullptr);
    help->show();
    ASSERT_TRUE(driver.alertTextField(0));
    EXPECT_TRUE(driver.type(driver.alertTextField(0), "Ann Lee"));
    driver.pressAlertButton("Continue");
    EXPECT_EQ(delegate->typed, "Ann Lee");
}

TEST_F(AlertTest, AnAlertBlocksTouchesToTheScreenUnderIt) {
    auto button = Button::buttonWithType(ButtonType::System);
    button->setTitle("Behind");
    // The button covers the upper 400 points of the window, so a touch that got past the alert
    // would land on it and raise `taps`.
    button->setFrame(Rect{0, 0, 320, 400});
    root->view()->addSubview(button);
    int taps = 0;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++taps; });
    // A null delegate is allowed: the alert still shows and is dismissed by its button.
    auto alert = std::make_shared<AlertView>("Title", "", nullptr, "OK");
    alert->show();
    EXPECT_FALSE(driver.tap(button));
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(driver.tap(driver.findByText("OK")));   // the alert's own button, through a real touch
    EXPECT_FALSE(alert->isVisible());
    // The same tap that was refused now succeeds, which shows that the alert was what blocked it
    // and not the button's own setup.
    EXPECT_TRUE(driver.tap(button));
    EXPECT_EQ(taps, 1);
}

TEST_F(AlertTest, AlertControllerActionsRunAfterTheAlertIsGone) {
    auto alert = AlertController::alertControllerWithTitle("Error", "Unable to process your request", AlertControllerStyle::Alert);
    Log log;
    alert->addAction(AlertAction::actionWithTitle("Reload App", AlertActionStyle::Default, [&](AlertAction& a) {
        // Records whether the root still presents something at the moment the handler runs; the
        // expected "after dismissal" means the presentation had already been cleared.
        log.push_back(a.title + (root->presentedViewController() ? " while shown" : " after dismissal"));
    }));
    auto disabled = AlertAction::actionWithTitle("Later", AlertActionStyle::Cancel, [&](AlertAction&) { log.push_back("later"); });
    // Disabled before it is added. The button is still listed among the titles, but pressing it
    // returns false, and neither its handler nor the dismissal runs.
    disabled->enabled = false;
    alert->addAction(disabled);
    root->presentViewController(alert, false);
    EXPECT_EQ(root->view()->window(), window) << "an alert leaves the presenter on screen";
    EXPECT_TRUE(driver.hasAlert());
    EXPECT_EQ(driver.alertMessage(), "Unable to process your request");
    EXPECT_EQ(driver.alertButtonTitles(), (Log{"Reload App", "Later"}));
    EXPECT_FALSE(driver.pressAlertButton("Later"));
    EXPECT_TRUE(driver.pressAlertButton("Reload App"));
    EXPECT_EQ(log, (Log{"Reload App after dismissal"}));
    EXPECT_FALSE(driver.hasAlert());
}

}  // namespace

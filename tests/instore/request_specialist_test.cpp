// Request a specialist: the name from the store entry and its check, the getHelp request and its
// outcomes (success closes the screen and greys out the top bar, failure and no answer alert),
// and the form moving above the keyboard.
#include "instore/InStoreRequestSpecialistViewController.h"
#include "instore/topBarController.h"
#include "services/InStoreGlobals.h"

#include "platform/ui/Keyboard.h"
#include "platform/ui/Nib.h"

#include "tests/instore/InStoreScreenTest.h"
#include "tests/support/InStoreBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testsupport::InStoreBackend;
using testsupport::Reply;

// Each test begins with the customer Ana Ruiz and no specialist requested yet. open() presents the
// screen, confirm() sends the request and checks the spinner, and the test then moves the clock or
// waits for the reply before it asks closed() or looks for alerts.
class RequestSpecialistTest : public instoretest::InStoreScreenTest {
protected:
    void SetUp() override {
        InStoreScreenTest::SetUp();
        // These globals outlive a single test, so each one is set anew here. The server root has
        // to name this fixture's backend before a screen sends anything.
        gSpecialistRequested = false;
        kInStoreServerRoot.set(backend.baseUrl());
        gInStoreCustomerInfo = fnd::Value::dictionary({{"firstname", "Ana"}, {"lastname", "Ruiz"}});
    }

    // Opens the screen over the in-store root, as the top bar does.
    std::shared_ptr<InStoreRequestSpecialistViewController> open() {
        auto scene = ui::Storyboard::storyboardWithName("InStoreRequestSpecialist")
                         ->instantiateViewControllerWithIdentifier("RequestSpecialist");
        auto wrapper = std::dynamic_pointer_cast<ui::NavigationController>(scene);
        // EXPECT and not ASSERT, because an ASSERT cannot return from a function that gives back a
        // value. The nullptr on the next line lets the caller stop instead.
        EXPECT_TRUE(wrapper);
        if (!wrapper) return nullptr;
        root->presentViewController(wrapper, true);
        advance(ui::ViewController::kTransitionDuration);
        // The scene is a navigation controller around the screen, so the wrapper is presented and
        // the screen itself is taken from its top.
        return std::dynamic_pointer_cast<InStoreRequestSpecialistViewController>(wrapper->topViewController());
    }
    static bool isRed(const ui::ColorRef& c) { return ui::sameColor(c, ui::Color::colorWithRed(0.929, 0.11, 0.141, 1)); }
    // The level is a parameter because two greys occur: 0.2 when the screen opens without a name,
    // and 0.651 once a later check finds the name blank.
    static bool isGrey(const ui::ColorRef& c, double level) {
        return ui::sameColor(c, ui::Color::colorWithRed(level, level, level, 1));
    }
    // Asks the root and not the screen, so it needs no reference to a screen that may be gone.
    bool closed() const { return !root->presentedViewController(); }
    // A failed ASSERT here leaves only this helper, and the calling test goes on. The spinner is
    // checked straight after the tap, before the clock moves.
    void confirm(InStoreRequestSpecialistViewController& screen) {
        ASSERT_TRUE(driver.tap(screen.btnConfirm.lock()));
        EXPECT_TRUE(screen.m_bSpinning);
        EXPECT_FALSE(screen.activityIndicator.lock()->isHidden());
    }

    InStoreBackend backend;
};

TEST_F(RequestSpecialistTest, TheNameComesFromTheStoreEntryAndMustNotBeBlank) {
    struct Case {
        const char* name;
        fnd::Value customer;
        // Expected text of the field. An empty one also means that the button must be disabled and
        // grey. The first name " Ana" with an empty last name gives "Ana", so no blank is left at
        // either end.
        std::string field;
    } cases[] = {
        {"first and last", fnd::Value::dictionary({{"firstname", "Ana"}, {"lastname", "Ruiz"}}), "Ana Ruiz"},
        {"leading blank, empty last", fnd::Value::dictionary({{"firstname", " Ana"}, {"lastname", ""}}), "Ana"},
        {"no names", fnd::Value::dictionary({{"emailid", "a@b.c"}}), ""},
        {"null names", fnd::Value::dictionary({{"firstname", fnd::Value::null()}, {"lastname", fnd::Value::null()}}), ""},
        {"no store entry", fnd::Value(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gInStoreCustomerInfo = c.customer;
        auto screen = open();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->title(), "Request A Specialist");
        EXPECT_TRUE(isRed(screen->navigationController()->navigationBar()->barTintColor()));
        EXPECT_EQ(screen->nameTextField.lock()->text(), c.field);
        auto button = screen->btnConfirm.lock();
        EXPECT_EQ(button->isEnabled(), !c.field.empty());
        EXPECT_TRUE(c.field.empty() ? isGrey(button->backgroundColor(), 0.2) : isRed(button->backgroundColor()));
        // Closed without animation, so that the next case presents over a bare root without a
        // wait.
        root->dismissViewControllerAnimated(false);
    }

    // Typing a name and clearing it again, checked on return and on a tap on the form.
    gInStoreCustomerInfo = fnd::Value();
    auto screen = open();
    auto field = screen->nameTextField.lock();
    auto button = screen->btnConfirm.lock();
    ASSERT_TRUE(driver.type(field, "Bo"));
    ASSERT_TRUE(driver.pressReturn(field));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(isRed(button->backgroundColor()));
    // Set from code and made of blanks and a line break only. The tap on the form then runs the
    // check, which has to count this as no name and disable the button again.
    field->setText("  \n");
    ASSERT_TRUE(driver.tapAt({300, 400}));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(isGrey(button->backgroundColor(), 0.651));
}

TEST_F(RequestSpecialistTest, ASuccessClosesTheScreenAndGreysOutTheTopBar) {
    auto bar = ui::Nib::loadNamed("topBarController", nullptr).firstObject().objectAs<topBarController>();
    bar->addTopBar(nullptr, nav);
    auto screen = open();
    // Held weakly so that, once the test drops its own reference, a lock that still succeeds would
    // show that something else keeps the screen alive.
    std::weak_ptr<InStoreRequestSpecialistViewController> weak = screen;
    screen->nameTextField.lock()->setText("Ana R");
    // No reply has been queued for getHelp in this test, so the backend's default answer is the
    // one that counts as success.
    confirm(*screen);

    waitForNotification("NOTIFICATION_GET_HELP_SUCCESS");
    fnd::Value sent = backend.lastCommand("getHelp");
    // The field is sent whole as the first name: "Ana R" is not split at the blank, and the last
    // name goes out empty.
    EXPECT_EQ(sent["firstName"], fnd::Value("Ana R"));
    EXPECT_EQ(sent["lastName"], fnd::Value(""));
    EXPECT_FALSE(screen->m_bSpinning);
    EXPECT_FALSE(screen->timeout);
    EXPECT_FALSE(bar->requestSpecialistBtn.lock()->isEnabled());
    EXPECT_TRUE(gSpecialistRequested);
    advance(ui::ViewController::kTransitionDuration);
    EXPECT_TRUE(closed());
    EXPECT_FALSE(driver.hasAlert());

    // The closed screen is freed and hears nothing more.
    screen.reset();
    EXPECT_FALSE(weak.lock());
    // Twice the one-minute limit, so a check still running from the closed screen would have
    // raised its alert by now.
    advance(120);
    EXPECT_FALSE(driver.hasAlert());
}

TEST_F(RequestSpecialistTest, AFailedRequestAlertsAndOKCloses) {
    // The first case fails in the body of the reply, the second in its HTTP status and the third
    // in the connection. All of them must lead to the same alert.
    struct Case {
        const char* name;
        Reply reply;
    } cases[] = {
        {"backend refusal", Reply::json(R"({"response": {"cmd": "getHelp", "statuscode": "500"}})")},
        {"server error", Reply::withStatus(503)},
        {"connection reset", Reply::reset()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.enqueue("getHelp", c.reply);
        auto screen = open();
        confirm(*screen);
        ASSERT_TRUE(runUntil([&] { return driver.hasAlert(); }));
        EXPECT_EQ(driver.alertTitle(), "Request A Specialist");
        EXPECT_EQ(driver.alertMessage(), "Get Help Failed. Pleae try again later");
        EXPECT_EQ(driver.alertButtonTitles(), std::vector<std::string>{"OK"});
        EXPECT_FALSE(screen->m_bSpinning);
        // The screen stays up behind the alert until OK is pressed, and the request does not count
        // as made.
        EXPECT_FALSE(closed());
        EXPECT_FALSE(gSpecialistRequested);

        ASSERT_TRUE(driver.pressAlertButton("OK"));
        advance(ui::ViewController::kTransitionDuration);
        EXPECT_TRUE(closed());
        EXPECT_FALSE(screen->timeout);
    }
}

TEST_F(RequestSpecialistTest, NoAnswerWithinAMinuteOfTheSendAlertsOnce) {
    backend.enqueue("getHelp", Reply::neverAnswers());
    auto screen = open();
    advance(50);   // the minute counts from the send, not from the screen's load
    confirm(*screen);
    // The clock moves on only when the backend holds the request, so the request has really gone
    // out and is waiting.
    ASSERT_TRUE(backend.waitForHeld(1));
    // By now about 109.9 seconds have passed since the screen opened but 59.9 since the send. A
    // limit counted from the opening would already have alerted.
    advance(59.9);
    EXPECT_FALSE(driver.hasAlert());
    EXPECT_TRUE(screen->m_bSpinning);

    advance(0.1);
    ASSERT_TRUE(driver.hasAlert());
    EXPECT_EQ(driver.alertMessage(), "Unable to fulfill your request at this moment. Pleae try again later");
    EXPECT_FALSE(screen->m_bSpinning);
    // The request's own time-out, at the same moment, adds no second alert.
    ASSERT_TRUE(runUntil([&] { return !postedNotifications("NOTIFICATION_GET_HELP_FAIL").empty(); }));
    // Counts the alerts, since hasAlert() alone could not tell two from one.
    EXPECT_EQ(ui::AlertView::visibleAlertViews().size(), 1u);

    ASSERT_TRUE(driver.pressAlertButton("OK"));
    advance(ui::ViewController::kTransitionDuration);
    EXPECT_TRUE(closed());
}

TEST_F(RequestSpecialistTest, CancelClosesTheScreenAndEndsTheCheck) {
    backend.enqueue("getHelp", Reply::neverAnswers());
    auto screen = open();
    confirm(*screen);
    // Keeps its own reference to the timer, so its validity can still be asked after the close,
    // whatever the screen does with its field.
    fnd::TimerRef check = screen->timeout;
    ASSERT_TRUE(check);
    ASSERT_TRUE(driver.tapBarButtonItem(screen->navigationItem()->leftBarButtonItem()));
    advance(ui::ViewController::kTransitionDuration);
    EXPECT_TRUE(closed());
    EXPECT_FALSE(check->isValid());
    advance(120);
    EXPECT_FALSE(driver.hasAlert());
}

TEST_F(RequestSpecialistTest, TheFormMovesAboveAKeyboardThatCoversTheName) {
    auto screen = open();
    auto field = screen->nameTextField.lock();
    auto top = screen->scrollViewTopConstraint.lock();
    // A short keyboard stays below the field: nothing moves.
    ui::Keyboard::shared().setHeight(216);
    ASSERT_TRUE(driver.tap(field));
    advance(0.2);
    EXPECT_EQ(top->constant(), 0);
    // The edit ends before the height changes, so the second tap brings the keyboard up anew with
    // the new height.
    screen->view()->endEditing(true);
    advance(0.2);

    // A keyboard reaching over the field lifts its lower edge to 10 points above the keyboard.
    ui::Keyboard::shared().setHeight(420);
    ASSERT_TRUE(driver.tap(field));
    advance(0.2);
    driver.layout();
    // Both rectangles are converted to the coordinates of the screen's view; only then can the
    // keyboard's top and the field's lower edge be compared.
    const ui::Rect keyboard = screen->view()->convertRectFromView(ui::Keyboard::shared().frame(), nullptr);
    const ui::Rect fieldInView = screen->view()->convertRectFromView(field->bounds(), field.get());
    EXPECT_LT(top->constant(), 0);
    EXPECT_EQ(fieldInView.maxY(), keyboard.y() - 10);
    // Ending the edit puts it back.
    screen->view()->endEditing(true);
    advance(0.2);
    EXPECT_EQ(top->constant(), 0);
}

}  // namespace

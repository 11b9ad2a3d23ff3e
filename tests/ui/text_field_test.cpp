/*
 * Drives two text fields in a window with simulated typing, taps and key presses, and checks what
 * the delegate, the control actions and the notifications report. One field logs its editing to a
 * form that can refuse a character or the end of editing; the other has no delegate and shows what
 * happens without one. Counts of posted notifications add up over a test, so later checks include
 * the earlier steps. Editing needs a field inside a window, which is why the fixture shows the
 * window and adds both fields first.
 */
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ui;

// A form's delegate: keeps a log and can refuse things.
struct Form : TextFieldDelegate {
    std::vector<std::string> log;
    bool allowEnd = true;
    // Compared with the whole replacement string, which is enough because typing offers one
    // character at a time.
    std::string refusedCharacter = "#";
    bool textFieldShouldBeginEditing(TextField&) override {
        log.push_back("should begin");
        return true;
    }
    void textFieldDidBeginEditing(TextField&) override { log.push_back("did begin"); }
    // The question is logged even when the answer is no, so the log tells a refusal from not being
    // asked.
    bool textFieldShouldEndEditing(TextField&) override {
        log.push_back("should end");
        return allowEnd;
    }
    void textFieldDidEndEditing(TextField&) override { log.push_back("did end"); }
    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, TextRange range, const std::string& s) override {
        // Written as location+length and the new text: "change 1+0 'o'" puts an o at position 1
        // and replaces nothing.
        log.push_back("change " + std::to_string(range.location) + "+" + std::to_string(range.length) + " '" + s + "'");
        return s != refusedCharacter;
    }
    bool textFieldShouldReturn(TextField&) override {
        log.push_back("return");
        return true;
    }
};

class TextFieldTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        window = std::make_shared<Window>(screenBounds());
        window->makeKeyAndVisible();
        name = std::make_shared<TextField>(Rect{20, 100, 200, 30});
        zip = std::make_shared<TextField>(Rect{20, 150, 200, 30});
        window->addSubview(name);
        window->addSubview(zip);
        form = std::make_shared<Form>();
        // Only `name` reports to the form; `zip` stays without a delegate, so nothing it does
        // appears in the log.
        name->setDelegate(form);
    }
    std::vector<std::string> names(const std::string& prefix) {
        std::vector<std::string> out;
        for (const char* n : {"UIKeyboardWillShowNotification", "UIKeyboardWillHideNotification",
                              "UIKeyboardWillChangeFrameNotification", "UITextFieldTextDidChangeNotification"})
            if (std::string(n).rfind(prefix, 0) == 0)
                for (auto& p : postedNotifications(n)) out.push_back(p.name);
        return out;
    }
    WindowRef window;
    TextFieldRef name, zip;
    std::shared_ptr<Form> form;
    TestDriver driver;
};

TEST_F(TextFieldTest, TypingGoesThroughTheDelegateOneCharacterAtATime) {
    int changed = 0;
    name->addAction(ControlEvent::EditingChanged, [&](Control&) { ++changed; });
    EXPECT_TRUE(driver.type(name, "Jo"));
    // A refused character makes the result false but does not stop the typing. The "#" never
    // enters the text, so the "e" after it is offered at the same position, 2.
    EXPECT_FALSE(driver.type(name, "#e")) << "one character refused";
    EXPECT_EQ(name->text(), "Joe");
    EXPECT_EQ(form->log, (std::vector<std::string>{"should begin", "did begin", "change 0+0 'J'", "change 1+0 'o'",
                                                   "change 2+0 '#'", "change 2+0 'e'"}));
    // Four characters were offered and three accepted; the refused one fires no action and posts
    // no notification.
    EXPECT_EQ(changed, 3);
    auto posts = postedNotifications(kTextFieldTextDidChangeNotification);
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].object.object(), name);
    // Deleting counts as an edit by the user and raises the count to 4, which setText() below then
    // leaves alone.
    EXPECT_TRUE(name->deleteBackward());
    EXPECT_EQ(name->text(), "Jo");
    name->setText("Jane");
    EXPECT_EQ(changed, 4) << "text set in code sends nothing";
}

TEST_F(TextFieldTest, EditingBeginsAndEndsWithTheKeyboard) {
    // The keyboard is shared by all fields, which is why its visibility can outlast the field that
    // raised it.
    auto* kb = &Keyboard::shared();
    EXPECT_TRUE(driver.tap(name));
    EXPECT_TRUE(name->isFirstResponder());
    EXPECT_TRUE(kb->isVisible());
    auto shows = postedNotifications(kKeyboardWillShowNotification);
    ASSERT_EQ(shows.size(), 1u);
    Rect end = rectValue(shows[0].userInfo[kKeyboardFrameEndUserInfoKey]);
    Rect screen = screenBounds();
    // The keyboard is 216 points high and ends flush with the bottom of the screen. It starts with
    // its top edge at the screen's height, just out of sight, and hiding later ends at that same
    // place.
    EXPECT_EQ(end, (Rect{0, screen.height() - 216, screen.width(), 216}));
    EXPECT_EQ(rectValue(shows[0].userInfo[kKeyboardFrameBeginUserInfoKey]).y(), screen.height());
    EXPECT_EQ(postedNotifications(kKeyboardWillChangeFrameNotification).size(), 1u);

    // Another field takes over: the keyboard stays, no new notifications.
    driver.tap(zip);
    EXPECT_TRUE(zip->isEditing());
    EXPECT_FALSE(name->isEditing());
    EXPECT_EQ(postedNotifications(kKeyboardWillShowNotification).size(), 1u);
    EXPECT_EQ(postedNotifications(kKeyboardWillHideNotification).size(), 0u);

    window->endEditing(false);
    EXPECT_FALSE(kb->isVisible());
    auto hides = postedNotifications(kKeyboardWillHideNotification);
    ASSERT_EQ(hides.size(), 1u);
    EXPECT_EQ(rectValue(hides[0].userInfo[kKeyboardFrameEndUserInfoKey]).y(), screen.height());
    // Two endings, one when `zip` took over from `name` and one when the window ended editing,
    // although the keyboard was hidden only once.
    EXPECT_EQ(postedNotifications(kTextFieldTextDidEndEditingNotification).size(), 2u);
}

TEST_F(TextFieldTest, EndEditingForcedOverridesTheDelegate) {
    driver.tap(name);
    form->allowEnd = false;
    // Unforced, the delegate is asked and its refusal keeps the field editing. Forced, the field
    // lets go in spite of it, and the delegate still hears that editing ended.
    EXPECT_FALSE(window->endEditing(false));
    EXPECT_TRUE(name->isEditing());
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_FALSE(name->isEditing());
    EXPECT_EQ(form->log.back(), "did end");

    auto detached = std::make_shared<TextField>(Rect{0, 0, 100, 30});
    EXPECT_FALSE(detached->becomeFirstResponder()) << "a field outside a window cannot edit";
    // `name` could edit before, so being out of the window is now what stops it. Allowing the end
    // again rules out the earlier refusal as the cause.
    name->removeFromSuperview();
    form->allowEnd = true;
    EXPECT_FALSE(name->becomeFirstResponder());
}

TEST_F(TextFieldTest, ReturnKeyAndSideViews) {
    int exits = 0;
    // This action is the one difference that matters between the fields here: pressing return
    // fires it and ends editing, while `name` has no such action and keeps the keyboard.
    zip->addAction(ControlEvent::EditingDidEndOnExit, [&](Control&) { ++exits; });
    driver.type(zip, "12345");
    EXPECT_TRUE(driver.pressReturn(zip));
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(zip->isEditing()) << "a return key with an action gives up the keyboard";

    driver.type(name, "x");
    EXPECT_TRUE(driver.pressReturn(name));
    EXPECT_TRUE(name->isEditing()) << "without one the field keeps editing";
    EXPECT_EQ(form->log.back(), "return");

    auto error = std::make_shared<View>(Rect{0, 0, 20, 30});
    name->setRightView(error);
    // `name` is still editing from the step above, so this mode hides the view, and the layout
    // pass carries that over to the view's hidden flag.
    name->rightViewMode = TextFieldViewMode::UnlessEditing;
    driver.layout();
    EXPECT_FALSE(name->isRightViewShown());
    EXPECT_TRUE(error->isHidden());
    name->rightViewMode = TextFieldViewMode::Always;
    // The mode is a plain field and assigning it schedules nothing, so a new layout has to be
    // requested before the view can appear.
    name->setNeedsLayout();
    driver.layout();
    EXPECT_FALSE(error->isHidden());
    // In the field's own coordinates the view is flush right: 200 - 20 = 180.
    EXPECT_EQ(error->frame(), (Rect{180, 0, 20, 30}));

    // The field is still editing and holds the "x" typed above, so the button has something to
    // clear.
    name->clearButtonMode = TextFieldViewMode::WhileEditing;
    EXPECT_TRUE(name->isClearButtonShown());
    EXPECT_TRUE(driver.pressClear(name));
    EXPECT_EQ(name->text(), "");
}

}  // namespace

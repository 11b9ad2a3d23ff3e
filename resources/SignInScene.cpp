// Storyboard "InStoreCart", scene "inStoreLogin": the checkout sign-in. A scroll view holds the
// user-id field, the password field (secure entry), Sign in, the guest checkout button and the two
// buttons for a forgotten user id or password.
#include "checkout/InStoreLogInControllerViewController.h"
#include "resources/CardFormScenes.h"
#include "resources/CheckoutScenes.h"

#include "instore/InStoreStyle.h"

#include "platform/ui/Storyboard.h"

namespace {

using namespace checkoutscenes;
using namespace cardformscenes;
using SignIn = InStoreLogInControllerViewController;

// Builds the checkout sign-in in code and registers it as a storyboard scene. Unlike a screen
// stacked by layOutColumn, this one places its rows by hand, at kMargin plus a multiple of
// kRowStep. buildSignIn makes the scroll view with makeFormScroll, adds the fields and buttons,
// and then gives the controller the actions, the views and the top constraint that moves the form.
constexpr double kWidth = 300, kRowStep = 50;

// Makes a button with a red title and sets no background, for the less important actions. The
// caller adds it to a view and gives it a target.
ui::ButtonRef makeLink(ui::NibLoader& loader, const ui::Rect& frame, const std::string& title) {
    auto button = loader.make<ui::Button>(frame);
    button->setTitle(title);
    button->setTitleColor(InStoreStyle::red());
    return button;
}

ui::ViewRef buildSignIn(ui::ViewController& controller, ui::NibLoader& loader) {
    auto signIn = controller.selfAs<SignIn>();
    auto root = makeRoot(loader);
    // The last argument is 6 * 50 = 300 plus the margin. The rows in use start at steps 0 to 4, so
    // it leaves room below the last button; a further row has to be checked against it.
    FormScroll form = makeFormScroll(loader, root, 6 * kRowStep + kMargin);

    auto user = makeField(loader, {kMargin, kMargin, kWidth, kFieldHeight}, "User ID");
    auto password = makeField(loader, {kMargin, kMargin + kRowStep, kWidth, kFieldHeight}, "Password",
                              ui::KeyboardType::Default, true);
    auto signInButton = makeButton(loader, {kMargin, kMargin + 2 * kRowStep, kWidth, kButtonHeight}, "Sign in");
    // The two links share step 3, each 300 / 2 = 150 wide, so the second starts where the first
    // one ends.
    auto forgotUser = makeLink(loader, {kMargin, kMargin + 3 * kRowStep, kWidth / 2, 30}, "Forgot User ID?");
    auto forgotPassword = makeLink(loader, {kMargin + kWidth / 2, kMargin + 3 * kRowStep, kWidth / 2, 30},
                                   "Forgot Password?");
    // Step 4 puts this button 200 below the first field.
    auto guest = makeButton(loader, {kMargin, kMargin + 4 * kRowStep, kWidth, kButtonHeight}, "Check out as guest");
    // The common view type lets fields and buttons of different classes go through one loop.
    for (const ui::ViewRef& v : std::initializer_list<ui::ViewRef>{user, password, signInButton, forgotUser,
                                                                   forgotPassword, guest})
        form.scroll->addSubview(v);

    // If the controller is of another class, the form is still returned, but its buttons do
    // nothing.
    if (signIn) {
        signInButton->addTarget(signIn, &SignIn::login, ui::ControlEvent::TouchUpInside);
        guest->addTarget(signIn, &SignIn::checkOutAsGuest, ui::ControlEvent::TouchUpInside);
        forgotUser->addTarget(signIn, &SignIn::forgotUserID, ui::ControlEvent::TouchUpInside);
        forgotPassword->addTarget(signIn, &SignIn::forgotPassword, ui::ControlEvent::TouchUpInside);
        signIn->userNameTextField = user;
        signIn->passwordTextField = password;
        signIn->signInBtn = signInButton;
        signIn->checkOutAsGuestBtn = guest;
        signIn->forgotUserIDBtn = forgotUser;
        signIn->forgotPasswordBtn = forgotPassword;
        signIn->scrollView = form.scroll;
        // Passed on with the scroll view, since changing the constant is how the controller can
        // shift the form, for example clear of the keyboard.
        signIn->scrollViewTopConstraint = form.top;
    }
    return root;
}

const ui::StoryboardRegistrar signInScene("InStoreCart", "inStoreLogin",
                                          {[](ui::NibLoader& loader) { return loader.make<SignIn>(); }, buildSignIn, {}});

}  // namespace

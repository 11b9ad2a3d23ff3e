// Storyboard "Main", scene "SplashScreen": the launch image filling the screen, the spinner
// centred below the top and the message line above the bottom, each placed from its spacing
// constraint so the controller can move them for the larger phones.
#include "app/SplashScreenViewController.h"

#include "platform/device/Screen.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

namespace {

// Builds the launch screen in code and registers it as a storyboard scene. The spinner and the
// message get a starting frame, and the root's layout function then places them again from two
// spacing constraints. The controller holds the same constraints, so changing a constant moves the
// view at the next layout. The layout function works from the root's current bounds, which also
// keeps both views in place when the size changes.
constexpr const char* kSpinnerImage = "splash_spinner.png";
constexpr double kSpinnerSize = 40;
// Used for the spinner's first frame and for its constraint, so the first layout does not make it
// jump.
constexpr double kSpinnerTop = 190;
constexpr double kMessageBottom = 80;
constexpr double kMessageHeight = 30;
constexpr double kMessageFontSize = 17;

ui::ViewRef buildSplashView(ui::ViewController& controller, ui::NibLoader& loader) {
    // The cast is unchecked and relies on the registrar below, which pairs this builder with a
    // factory for the same class.
    auto& splash = static_cast<SplashScreenViewController&>(controller);
    dev::Rect screen = dev::Screen::mainScreen().bounds();
    auto root = loader.make<ui::View>(ui::Rect{0, 0, screen.width, screen.height});
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    // Added first, so the spinner and the message are drawn over the image.
    auto background = loader.make<ui::ImageView>(root->bounds());
    background->setImage(ui::Image::named("Default.png"));
    background->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(background);

    auto spinner = loader.make<ui::ImageView>(ui::Rect{(screen.width - kSpinnerSize) / 2, kSpinnerTop, kSpinnerSize,
                                                       kSpinnerSize});
    spinner->setImage(ui::Image::named(kSpinnerImage));
    root->addSubview(spinner);

    // On a screen 480 high the line starts at 480 - 80 - 30 = 370 and ends 80 above the bottom.
    auto message = loader.make<ui::Label>(
        ui::Rect{0, screen.height - kMessageBottom - kMessageHeight, screen.width, kMessageHeight});
    message->setTextAlignment(ui::TextAlignment::Center);
    message->setTextColor(ui::Color::whiteColor());
    message->setFont(ui::Font::systemFontOfSize(kMessageFontSize));
    // The label starts out invisible but is laid out like the rest, so raising its alpha is enough
    // to show it in the right place.
    message->setAlpha(0);
    root->addSubview(message);

    auto top = loader.constraint(root, spinner, ui::LayoutAttribute::Top, root, ui::LayoutAttribute::Top, kSpinnerTop,
                                 "loadingIndicatorSpaceFromTopConstraint");
    // The root comes first and the message second, so the constant is a positive distance from the
    // message's bottom up to the root's.
    auto bottom = loader.constraint(root, root, ui::LayoutAttribute::Bottom, message, ui::LayoutAttribute::Bottom,
                                    kMessageBottom, "messageLabelSpaceFromBottomConstraint");
    // The root stores the layout function, so weak references keep that function from holding the
    // views and constraints alive.
    std::weak_ptr<ui::View> weakSpinner = spinner, weakMessage = message;
    std::weak_ptr<ui::LayoutConstraint> weakTop = top, weakBottom = bottom;
    root->setLayoutFunction([weakSpinner, weakMessage, weakTop, weakBottom](ui::View& view) {
        auto spinner = weakSpinner.lock();
        auto message = weakMessage.lock();
        auto top = weakTop.lock();
        auto bottom = weakBottom.lock();
        // All four are needed, so if one is gone the pass leaves both frames as they are.
        if (!spinner || !message || !top || !bottom) return;
        ui::Rect b = view.bounds();
        // The spinner is centred again for the current width. Raising the constant from 190 to 240
        // moves it down by 50.
        spinner->setFrame({(b.width() - kSpinnerSize) / 2, top->constant(), kSpinnerSize, kSpinnerSize});
        // Here a larger constant moves the view up: with 100 on a height of 480 the line starts at
        // 350 and not at 370.
        message->setFrame({0, b.height() - bottom->constant() - kMessageHeight, b.width(), kMessageHeight});
    });

    splash.splashScreen = background;
    splash.loadIndicator = spinner;
    splash.messageLabel = message;
    // The constraints are handed over along with the views, as a frame set directly would be
    // overwritten at the next layout.
    splash.loadingIndicatorSpaceFromTopConstraint = top;
    splash.messageLabelSpaceFromBottomConstraint = bottom;
    return root;
}

ui::StoryboardRegistrar splashScene("Main", "SplashScreen",
                                    {[](ui::NibLoader& loader) { return loader.make<SplashScreenViewController>(); },
                                     buildSplashView,
                                     {}});

}  // namespace

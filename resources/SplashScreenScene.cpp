// Storyboard "Main", scene "SplashScreen": the launch image, the spinner and the message line.
#include "app/SplashScreenViewController.h"

#include "platform/device/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

namespace {

ui::ViewRef buildSplashView(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& splash = static_cast<SplashScreenViewController&>(controller);
    dev::Rect screen = dev::Screen::mainScreen().bounds();
    auto root = loader.make<ui::View>(ui::Rect{0, 0, screen.width, screen.height});
    auto background = loader.make<ui::ImageView>(root->bounds());
    background->setImage(ui::Image::named("Default.png"));
    background->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(background);
    auto spinner = loader.make<ui::ImageView>(ui::Rect{(screen.width - 40) / 2, 200, 40, 40});
    root->addSubview(spinner);
    auto message = loader.make<ui::Label>(ui::Rect{0, screen.height - 100, screen.width, 30});
    root->addSubview(message);
    splash.splashScreen = background;
    splash.loadIndicator = spinner;
    splash.messageLabel = message;
    splash.loadingIndicatorSpaceFromTopConstraint =
        loader.constraint(root, spinner, ui::LayoutAttribute::Top, root, ui::LayoutAttribute::Top, 200,
                          "loadingIndicatorSpaceFromTopConstraint");
    splash.messageLabelSpaceFromBottomConstraint =
        loader.constraint(root, root, ui::LayoutAttribute::Bottom, message, ui::LayoutAttribute::Bottom, 70,
                          "messageLabelSpaceFromBottomConstraint");
    return root;
}

ui::StoryboardRegistrar splashScene("Main", "SplashScreen",
                                    {[](ui::NibLoader& loader) { return loader.make<SplashScreenViewController>(); },
                                     buildSplashView,
                                     {}});

}  // namespace

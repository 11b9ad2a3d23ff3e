// Storyboard "InStoreRequestSpecialist": the scene "RequestSpecialist" is a navigation controller
// around the request form, so the form has the red bar with its title and the cancel button. The
// form is a scroll view, moved by its top constraint, holding the name field and the confirm
// button; the spinner sits over it in the middle of the screen.
#include "instore/InStoreRequestSpecialistViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/Storyboard.h"

namespace {

// Builds the name form in code and registers two scenes, the form itself and a navigation
// controller that wraps it. Asking for the outer scene instantiates the inner one by name, which
// runs buildForm for its views. The controller and the root's layout function share the top
// constraint: its constant decides where the scroll view is placed at each layout. The navigation
// item is filled in by the form's builder, while the bar that shows it belongs to the wrapper.
constexpr const char* kStoryboard = "InStoreRequestSpecialist";
constexpr const char* kFormScene = "RequestSpecialistForm";
constexpr double kMargin = 20, kSpinnerSide = 30;

ui::ViewRef buildForm(ui::ViewController& controller, ui::NibLoader& loader) {
    // The cast is unchecked. It holds because the registrar of this builder pairs it with a
    // factory that makes exactly this class.
    auto& screen = static_cast<InStoreRequestSpecialistViewController&>(controller);
    const ui::Rect bounds = ui::screenBounds();
    auto root = loader.make<ui::View>(ui::Rect{{0, 0}, bounds.size});
    root->setBackgroundColor(ui::Color::whiteColor());

    auto scroll = loader.make<ui::ScrollView>(root->bounds());
    root->addSubview(scroll);
    // One margin is left on either side, so a screen 320 wide gives 280.
    const double width = bounds.width() - 2 * kMargin;
    auto prompt = loader.make<ui::Label>(ui::Rect{kMargin, 30, width, 40});
    prompt->setText("A specialist will come to you. Please confirm your name.");
    prompt->setNumberOfLines(2);
    prompt->setFont(ui::Font::fontWithName("OrvaneSorel-Book", 14));
    prompt->setTextColor(ui::Color::colorWithRed(0.2, 0.2, 0.2, 1));
    scroll->addSubview(prompt);
    auto field = loader.make<ui::TextField>(ui::Rect{kMargin, 80, width, 36});
    field->placeholder = "Your name";
    field->borderStyle = ui::TextBorderStyle::RoundedRect;
    field->returnKeyType = ui::ReturnKeyType::Done;
    scroll->addSubview(field);
    auto confirm = loader.make<ui::Button>(ui::Rect{kMargin, 136, width, 44});
    confirm->setTitle("Request");
    confirm->setTitleColor(ui::Color::whiteColor());
    scroll->addSubview(confirm);
    // The rows end at 136 + 44 = 180, and 20 more are left below the button.
    scroll->setContentSize({bounds.width(), 200});

    // Half of the space left over goes before the spinner: on a width of 320 it starts at (320 -
    // 30) / 2 = 145.
    auto spinner = loader.make<ui::ImageView>(ui::Rect{(bounds.width() - kSpinnerSide) / 2,
                                                       (bounds.height() - kSpinnerSide) / 2, kSpinnerSide, kSpinnerSide});
    spinner->setImage(ui::Image::named("Loader_000.png"));
    spinner->setHidden(true);
    // Added after the scroll view, so it is drawn over the form and does not move with it.
    root->addSubview(spinner);

    auto top = loader.constraint(root, scroll, ui::LayoutAttribute::Top, root, ui::LayoutAttribute::Top, 0,
                                 "scrollViewTopConstraint");
    // The layout function is stored in the root, so it holds weak references and does not keep the
    // scroll view or the constraint alive by itself.
    std::weak_ptr<ui::View> weakScroll = scroll;
    std::weak_ptr<ui::LayoutConstraint> weakTop = top;
    root->setLayoutFunction([weakScroll, weakTop](ui::View& view) {
        auto s = weakScroll.lock();
        auto t = weakTop.lock();
        // If either object is gone there is nothing to place, and the pass ends without touching a
        // frame.
        if (!s || !t) return;
        const ui::Rect b = view.bounds();
        // A constant of -100 lifts the whole form by 100 while its height stays that of the root.
        // A changed constant shows once the root is laid out again.
        s->setFrame({0, t->constant(), b.width(), b.height()});
    });

    // Targets are given as this typed reference, while the fields below are set through the plain
    // reference to the same object.
    auto self = screen.selfAs<InStoreRequestSpecialistViewController>();
    confirm->addTarget(self, &InStoreRequestSpecialistViewController::confirmRequest, ui::ControlEvent::TouchUpInside);
    auto cancel = std::make_shared<ui::BarButtonItem>("Cancel", ui::BarButtonItemStyle::Plain);
    cancel->setTarget(self, &InStoreRequestSpecialistViewController::cancelRequest);
    screen.navigationItem()->setLeftBarButtonItem(cancel);
    screen.setTitle(InStoreRequestSpecialistViewController::kAlertTitle);

    screen.nameTextField = field;
    screen.btnConfirm = confirm;
    screen.scrollView = scroll;
    screen.scrollViewTopConstraint = top;
    screen.activityIndicator = spinner;
    return root;
}

const ui::StoryboardRegistrar formScene(
    kStoryboard, kFormScene,
    {[](ui::NibLoader& loader) { return loader.make<InStoreRequestSpecialistViewController>(); }, buildForm, {}});

// This scene has no build function of its own, since the wrapper's content is the form controller.
const ui::StoryboardRegistrar requestScene(
    kStoryboard, "RequestSpecialist",
    {[](ui::NibLoader& loader) -> ui::ViewControllerRef {
         // The lookup runs when the scene is asked for, not at registration, so the form scene has
         // to be registered by then.
         auto form = loader.instantiate(kFormScene);
         // A form that could not be made gives a null controller instead of an empty navigation
         // controller, so callers must expect null.
         return form ? std::make_shared<ui::NavigationController>(form) : nullptr;
     },
     nullptr,
     {}});

}  // namespace

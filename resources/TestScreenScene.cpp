// Storyboard "Main", scene "TestScreen": the QA environment screen. A scroll view holds one column
// as wide as the screen: the version, the account type, the test number with its recent numbers,
// the server root with its environments, and the continue button.
#include "app/TestViewController.h"

#include "platform/device/Screen.h"
#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

#include <vector>

namespace {

// Used for the side insets, the gap above the first row and the extra space below the last.
constexpr double kMargin = 20;
constexpr double kSpacing = 8;
constexpr double kLabelHeight = 21;
constexpr double kControlHeight = 29;
constexpr double kFieldHeight = 30;
constexpr double kPickerHeight = 162;
constexpr double kButtonHeight = 44;
// Index into the segment titles given to the account type control, where "Prepaid" is 0 and
// "Postpay" is 1; reordering those titles means changing this too.
constexpr long kPostpaySegment = 1;

// Builds the tree root, scroll, content, rows, then gives the root a layout function that does the
// positioning, since the views in the column are created without frames. The cast to
// TestViewController is unchecked and holds because the registration at the end of the file pairs
// this builder with a factory for that class.
ui::ViewRef buildTestView(ui::ViewController& controller, ui::NibLoader& loader) {
    auto& screen = static_cast<TestViewController&>(controller);
    auto self = controller.selfAs<TestViewController>();
    dev::Rect bounds = dev::Screen::mainScreen().bounds();
    auto root = loader.make<ui::View>(ui::Rect{0, 0, bounds.width, bounds.height});
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->setBackgroundColor(ui::Color::whiteColor());

    auto scroll = loader.make<ui::ScrollView>(root->bounds());
    scroll->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->addSubview(scroll);
    auto content = loader.make<ui::View>(ui::Rect{0, 0, bounds.width, bounds.height});
    scroll->addSubview(content);
    // There is no second item, so the constant is the whole width. The layout function reads that
    // constant back rather than the screen size, so a new value set through the controller's
    // contentWidth resizes the column at the next layout pass.
    auto width = loader.constraint(root, content, ui::LayoutAttribute::Width, nullptr,
                                   ui::LayoutAttribute::NotAnAttribute, bounds.width, "contentWidth");

    auto version = loader.make<ui::Label>();
    version->setTextAlignment(ui::TextAlignment::Center);
    auto accountType = loader.make<ui::SegmentedControl>(std::vector<std::string>{"Prepaid", "Postpay"});
    accountType->setSelectedSegmentIndex(kPostpaySegment);
    auto number = loader.make<ui::TextField>();
    number->placeholder = "Test MDN";
    number->keyboardType = ui::KeyboardType::NumberPad;
    number->returnKeyType = ui::ReturnKeyType::Done;
    auto numberPicker = loader.make<ui::PickerView>();
    auto serverRoot = loader.make<ui::TextField>();
    serverRoot->placeholder = "Server root";
    serverRoot->keyboardType = ui::KeyboardType::URL;
    serverRoot->autocapitalizationType = ui::TextAutocapitalizationType::None;
    serverRoot->returnKeyType = ui::ReturnKeyType::Done;
    auto urlPicker = loader.make<ui::PickerView>();
    auto proceed = loader.make<ui::Button>();
    proceed->setTitle("Continue");

    // The column, top to bottom, with each row's height.
    const std::vector<std::pair<ui::ViewRef, double>> column{
        {version, kLabelHeight},      {accountType, kControlHeight}, {number, kFieldHeight},
        {numberPicker, kPickerHeight}, {serverRoot, kFieldHeight},     {urlPicker, kPickerHeight},
        {proceed, kButtonHeight},
    };
    // Weak references, because the root stores the layout function that captures this list; the
    // function should not be what keeps a row alive. Heights are copied along, so a row's place is
    // known even when its view is gone.
    std::vector<std::pair<std::weak_ptr<ui::View>, double>> rows;
    for (const auto& [view, height] : column) {
        content->addSubview(view);
        rows.emplace_back(view, height);
    }
    std::weak_ptr<ui::ScrollView> weakScroll = scroll;
    std::weak_ptr<ui::View> weakContent = content;
    std::weak_ptr<ui::LayoutConstraint> weakWidth = width;
    root->setLayoutFunction([weakScroll, weakContent, weakWidth, rows](ui::View& view) {
        auto scroll = weakScroll.lock();
        auto content = weakContent.lock();
        auto width = weakWidth.lock();
        if (!scroll || !content || !width) return;
        scroll->setFrame(view.bounds());
        double y = kMargin;
        // Each step adds the row's height and the spacing. From y = 20 the version label ends at
        // 41 and the account type starts at 49; the following rows start at 86, 124, 294 and 332,
        // and the button at 502. On a content width of 320 each row is 280 wide.
        for (const auto& [weakRow, height] : rows) {
            // Only the frame depends on the row still existing; y advances regardless, so a freed
            // row leaves a gap and the rows below it stay put.
            if (auto row = weakRow.lock()) row->setFrame({kMargin, y, width->constant() - 2 * kMargin, height});
            y += height + kSpacing;
        }
        // After the last row y already includes one spacing, here 502 + 44 + 8 = 554, so the
        // content is 574 high and 28 points remain under the button.
        content->setFrame({0, 0, width->constant(), y + kMargin});
        // Must follow the content's new frame, whose size it copies; the column scrolls when that
        // size exceeds the visible bounds.
        scroll->setContentSize(content->frame().size);
    });

    // Both pickers use the controller as data source and delegate, so its picker callbacks serve
    // two different lists.
    numberPicker->setDataSource(self);
    numberPicker->setDelegate(self);
    urlPicker->setDataSource(self);
    urlPicker->setDelegate(self);
    proceed->addTarget(self, &TestViewController::continueButtonPressed, ui::ControlEvent::TouchUpInside);
    accountType->addTarget(self, &TestViewController::prepayPostpayControlValueChange, ui::ControlEvent::ValueChanged);
    // Both text fields share one handler for the Done key.
    number->addTarget(self, &TestViewController::textFieldDoneEditing, ui::ControlEvent::EditingDidEndOnExit);
    serverRoot->addTarget(self, &TestViewController::textFieldDoneEditing, ui::ControlEvent::EditingDidEndOnExit);

    // The controller reaches the views through these fields, so a control added to the column that
    // it must read or change needs an assignment here as well.
    screen.scroll = scroll;
    screen.numberTextField = number;
    screen.urlTextField = serverRoot;
    screen.recentNumberPicker = numberPicker;
    screen.urlPicker = urlPicker;
    screen.continueButton = proceed;
    screen.versionLabel = version;
    screen.prepayPostpayControl = accountType;
    screen.contentWidth = width;
    return root;
}

// A namespace-scope object, so the scene is registered during static initialization. The factory's
// class and the builder's cast must stay in step.
ui::StoryboardRegistrar testScene("Main", "TestScreen",
                                  {[](ui::NibLoader& loader) { return loader.make<TestViewController>(); },
                                   buildTestView,
                                   {}});

}  // namespace

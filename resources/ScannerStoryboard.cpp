// Storyboard "Scanner": the entry "ScannerController" is a navigation controller holding the
// scanner (scene "scanner"), whose bar carries the title and the cancel button. The camera
// picture shows in the framed area below the bar; the hint line under it stays above the picture.
#include "catalogue/ScannerViewController.h"

#include "platform/device/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

namespace {

// Builds the scanner screen in code and registers two scenes, the scanner and a navigation
// controller around it. Asking for the outer scene instantiates the inner one by name, and that
// runs buildScannerView. The views form two layers under the root: a container with the frame and
// the box, and the hint above it. The controller gets all four, and its navigation item carries
// the cancel button for the wrapper's bar.
constexpr double kFrameInset = 20, kFrameTop = 40, kFrameHeight = 260;
constexpr double kHintHeight = 40;

ui::ViewRef buildScannerView(ui::ViewController& controller, ui::NibLoader& loader) {
    auto scanner = controller.selfAs<ScannerViewController>();
    dev::Rect screen = dev::Screen::mainScreen().bounds();
    auto root = loader.make<ui::View>(ui::Rect{0, 0, screen.width, screen.height});
    root->setBackgroundColor(ui::Color::blackColor());

    // Holds the frame and the box apart from the hint, so both can be handled through one view.
    auto gui = loader.make<ui::View>(root->bounds());
    root->addSubview(gui);
    auto frame = loader.make<ui::View>(
        ui::Rect{kFrameInset, kFrameTop, screen.width - 2 * kFrameInset, kFrameHeight});
    frame->layer()->setBorderColor(ui::Color::whiteColor());
    frame->layer()->setBorderWidth(1);
    gui->addSubview(frame);
    // Frame and box are siblings, so the box takes the frame's rectangle in their parent's
    // coordinates. The frame's bounds would put it at the top left corner instead.
    auto box = loader.make<ui::View>(frame->frame());
    gui->addSubview(box);

    // The hint starts at 40 + 260 + 10 = 310, which is 10 below the frame, and ends at 350.
    auto hint = loader.make<ui::Label>(
        ui::Rect{kFrameInset, kFrameTop + kFrameHeight + 10, screen.width - 2 * kFrameInset, kHintHeight});
    hint->setText("Place the barcode inside the frame");
    hint->setTextColor(ui::Color::whiteColor());
    hint->setTextAlignment(ui::TextAlignment::Center);
    hint->setFont(ui::Font::fontWithName("OrvaneSorel-Book", 14));
    // Added to the root after the container, so whatever is later put into the container is still
    // drawn below the hint.
    root->addSubview(hint);

    // The bar's title and button are set here as well, so they are missing if the controller is of
    // another class.
    if (scanner) {
        scanner->setTitle("Scan");
        auto cancel = std::make_shared<ui::BarButtonItem>("Cancel", ui::BarButtonItemStyle::Plain);
        cancel->setTarget(scanner, &ScannerViewController::cancel);
        scanner->navigationItem()->setLeftBarButtonItem(cancel);
        scanner->overlayImage = frame;
        scanner->scanPay = hint;
        scanner->scannerGUI = gui;
        scanner->scannerBox = box;
    }
    return root;
}

const ui::StoryboardRegistrar scannerScene(
    "Scanner", "scanner",
    {[](ui::NibLoader& loader) { return loader.make<ScannerViewController>(); }, buildScannerView, {}});

// The inner scene is looked up when this one is asked for, so the order in which the two are
// registered does not matter.
const ui::StoryboardRegistrar entryScene(
    "Scanner", "ScannerController",
    {[](ui::NibLoader& loader) { return loader.make<ui::NavigationController>(loader.instantiate("scanner")); },
     nullptr, {}},
    true);

}  // namespace

/*
 * Animates one shape of an SVG document by replacing text in it. viewDidLoad starts the fetch, and
 * its completion goes to documentArrived on success and failure alike, which schedules the fadeOn
 * steps. Each step makes its version from originalSvgString and passes it to updateMapWithNSData,
 * which goes through the working file to the web view. cancelFade drops the pending steps and must
 * run before new ones are scheduled.
 */
#include "instore/InStoreInteractiveMapViewController.h"

#include "services/InStoreGlobals.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/net/URLConnection.h"

#include <string_view>

namespace {

constexpr const char* kCloseImage = "Header-Icon-Close-Grey-24-Normal";
constexpr double kStepInterval = 1.0;
// Added before each step is shown, so ten steps run from 0.1 to 1.0.
constexpr float kStepAmount = 0.1f;

fnd::Bytes bytesOf(std::string_view text) { return fnd::Bytes(text.begin(), text.end()); }

// The document with the highlighted area at the given opacity text ("0.0", "0.100000", ...).
std::string withOpacity(const std::string& document, const std::string& opacity) {
    // The searched text includes the opacity 0.5, so it no longer matches a version that was
    // already rewritten; callers have to pass the document as fetched. Without a match the
    // document comes back unchanged.
    return fnd::text::replaceAll(document, InStoreInteractiveMapViewController::kHighlightedArea,
                                 fnd::format("<polygon id=\"_x31_234_1_\" opacity=\"%@\"", opacity));
}

}  // namespace

std::string InStoreInteractiveMapViewController::svgDocumentURL() { return kInStoreServerRoot.get() + kMapPath; }

InStoreInteractiveMapViewController::~InStoreInteractiveMapViewController() { cancelFade(); }

void InStoreInteractiveMapViewController::viewDidLoad() {
    InStoreMasterController::viewDidLoad();
    parseXMLFileAtURL();
    customNavigationBackButton();
}

void InStoreInteractiveMapViewController::viewWillDisappear(bool animated) {
    InStoreMasterController::viewWillDisappear(animated);
    auto nav = navigationController();
    // This also runs when another screen merely covers the map. Only the dismissal of the map or
    // of its navigation controller ends the fade; otherwise the steps carry on underneath.
    if (isBeingDismissed() || (nav && nav->isBeingDismissed())) cancelFade();
}

void InStoreInteractiveMapViewController::parseXMLFileAtURL() {
    net::URLRequest request(svgDocumentURL());
    std::weak_ptr<InStoreInteractiveMapViewController> weak = weakSelf<InStoreInteractiveMapViewController>();
    net::URLConnection::sendAsynchronousRequest(
        request, nullptr,
        [weak](const net::HTTPURLResponseRef& response, const fnd::Bytes& data, const fnd::ErrorRef& error) {
            auto self = weak.lock();
            if (!self) return;
            // A transport error, a missing response or a status outside 200 to 299 all become an
            // empty document, which the later steps take as the sign of a failed fetch.
            const bool fetched = !error && response && response->statusCode() >= 200 && response->statusCode() < 300;
            self->documentArrived(fetched ? std::string(data.begin(), data.end()) : std::string());
        });
}

void InStoreInteractiveMapViewController::documentArrived(const std::string& document) {
    originalSvgString = document;
    if (!document.empty()) {
        fnd::log(fnd::format("%@", document));
        // The map shows at once with the area invisible.
        updateMapWithNSData(bytesOf(withOpacity(document, "0.0")));
    }
    fadeAmount = 0;
    // Without this, a second fetch would leave the first fade running and two sets of steps would
    // raise the same fadeAmount.
    cancelFade();
    std::weak_ptr<InStoreInteractiveMapViewController> weak = weakSelf<InStoreInteractiveMapViewController>();
    // The first step has no delay and the last comes after 9 seconds. Each holds the controller
    // weakly, so pending steps don't keep it alive.
    for (int step = 0; step < kFadeSteps; ++step)
        fadeSteps_.push_back(fnd::RunLoop::main().postAfter(step * kStepInterval, [weak] {
            if (auto self = weak.lock()) self->fadeOn();
        }));
}

void InStoreInteractiveMapViewController::fadeOn() {
    fadeAmount += kStepAmount;
    if (originalSvgString.empty()) {
        updateMapWithNSData({});
        return;
    }
    updateMapWithNSData(bytesOf(withOpacity(originalSvgString, fnd::format("%f", fadeAmount))));
}

void InStoreInteractiveMapViewController::updateMapWithNSData(const fnd::Bytes& data) {
    const std::string path = fnd::format("%@/%@", fnd::Home::documents(), std::string(kWorkingFile));
    // Empty data must not reach the file, or it would wipe the version that is shown instead. The
    // result of the write is ignored, because the read below decides what appears.
    if (!data.empty())
        (void)fnd::files::writeAtomically(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    fnd::Bytes shown;
    auto map = webView.lock();
    // With no web view or no readable file, the display stays as it is.
    if (!map || !fnd::files::read(path, shown)) return;
    map->loadData(shown, "image/svg+xml", "", std::nullopt);
}

void InStoreInteractiveMapViewController::cancelFade() {
    for (const fnd::CancelableRef& step : fadeSteps_)
        if (step) step->cancel();
    fadeSteps_.clear();
}

void InStoreInteractiveMapViewController::customNavigationBackButton() {
    if (auto nav = navigationController()) nav->navigationBar()->setTintColor(ui::Color::colorWithRed(1, 1, 1, 1));
    // As the root of its navigation controller the screen has no back button, so this item closes
    // it through pop.
    auto close = std::make_shared<ui::BarButtonItem>(ui::Image::named(kCloseImage), ui::BarButtonItemStyle::Plain);
    close->setTarget(selfAs<InStoreInteractiveMapViewController>(), &InStoreInteractiveMapViewController::pop);
    navigationItem()->setLeftBarButtonItem(close);
}

void InStoreInteractiveMapViewController::pop() {
    cancelFade();
    dismissViewControllerAnimated(true);
}

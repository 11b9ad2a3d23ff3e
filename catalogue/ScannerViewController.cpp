/*
 * Reads barcodes from the camera and hands the first usable one to a ProductLookup. viewDidLoad
 * builds the capture session, its metadata output and the preview layer; the output then reports
 * each frame's codes to captureOutput. A code found there is stored in detectionString, which
 * blocks further reads until the lookup's result or failure hook empties it. The session stops
 * when the view disappears and starts again when it reappears.
 */
#include "catalogue/ScannerViewController.h"

#include "catalogue/CurrentProduct.h"
#include "instore/InStoreStyle.h"
#include "instore/InStoreViewController.h"
#include "instore/InStoreVisit.h"

#include "platform/ui/Color.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

#include "platform/device/Application.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace {

bool isLandscapeRight(dev::InterfaceOrientation orientation) {
    return orientation == dev::InterfaceOrientation::LandscapeRight;
}

void hideInStoreMenus() {
    // The root is held weakly; once it is gone there are no menus to hide and nothing happens.
    if (auto root = gInStoreRootController.lock()) root->showHideTopAndTabMenus(false);
}

// The code's text less its first character (the EAN-13's leading digit), by code point.
std::string withoutFirstCharacter(const std::string& text) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the loop steps over them to the
    // next character's start. For plain digits it stops at once: "0012345678905" becomes
    // "012345678905". Empty or one-character text gives an empty string.
    std::size_t next = 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    return next < text.size() ? text.substr(next) : std::string();
}

}  // namespace

ScannerViewController::~ScannerViewController() {
    // The weak pointers in the hooks have already expired at this point, so busyHost returns null
    // while clear takes down the overlay.
    if (lookup_) lookup_->clear();
    if (_session) _session->stopRunning();
}

ProductLookup& ScannerViewController::lookup() {
    // Built on first use and then kept, so every forwarder below works on the same lookup. The
    // hooks capture the scanner weakly because the scanner owns the lookup, and a strong capture
    // would keep both alive for good.
    if (lookup_) return *lookup_;
    std::weak_ptr<ScannerViewController> weak = weakSelf<ScannerViewController>();
    ProductLookup::Hooks hooks;
    hooks.busyHost = [weak]() -> ui::ViewRef {
        auto self = weak.lock();
        return self ? self->view() : nullptr;
    };
    hooks.presenter = [weak]() -> ui::ViewControllerRef { return weak.lock(); };
    hooks.beforePresent = hideInStoreMenus;
    // A result or a failure ends the pending read: the scanner may take the next code.
    hooks.onResult = [weak] {
        if (auto self = weak.lock()) self->detectionString.reset();
    };
    hooks.onFailure = hooks.onResult;
    lookup_ = ProductLookup::make(ProductLookupIssuer::Scanner, std::move(hooks));
    return *lookup_;
}

void ScannerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    std::weak_ptr<ScannerViewController> weak = weakSelf<ScannerViewController>();
    orientationObservation_ = fnd::NotificationCenter::defaultCenter().addObserver(
        dev::kApplicationDidChangeStatusBarOrientationNotification, [weak](const fnd::Notification& n) {
            if (auto self = weak.lock()) self->orientationDidChange(n);
        });
    styleBar();
    hideInStoreMenus();

    _session = std::make_shared<dev::CaptureSession>();
    _device = dev::CaptureDevice::defaultDeviceWithMediaType(dev::MediaTypeVideo);
    fnd::ErrorRef error;
    _input = dev::CaptureDeviceInput::deviceInputWithDevice(_device, &error);
    if (_input)
        _session->addInput(_input);
    else
        // Without a camera (or its permission) the picture stays empty and nothing is read.
        fnd::log(fnd::format("Error: %@", fnd::Value(error)));

    // The output joins the session before its types are set: in AVFoundation, whose model these
    // classes follow, the available types are empty until the output is attached to a session with
    // a suitable input. All available types are requested, and captureOutput picks out EAN-13.
    _output = std::make_shared<dev::CaptureMetadataOutput>();
    _output->setMetadataObjectsDelegate(weak, fnd::DispatchQueue::mainQueue());
    _session->addOutput(_output);
    _output->setMetadataObjectTypes(_output->availableMetadataObjectTypes());

    _prevLayer = ui::CaptureVideoPreviewLayer::layerWithSession(_session);
    _prevLayer->setVideoGravity(ui::LayerVideoGravity::ResizeAspectFill);
    if (isLandscapeRight(dev::Application::sharedApplication().statusBarOrientation()))
        _prevLayer->connection()->setVideoOrientation(dev::CaptureVideoOrientation::LandscapeLeft);

    placePreview();
    view()->layer()->addSublayer(_prevLayer);
    _session->startRunning();
    // The preview layer was added last and would cover the layout's own views. Each is raised in
    // turn, so overlayImage ends up above scanPay; an unconnected outlet is skipped.
    for (const auto& above : {scanPay.lock(), overlayImage.lock()})
        if (above) view()->bringSubviewToFront(above);
}

void ScannerViewController::styleBar() {
    auto nav = navigationController();
    if (!nav) return;
    nav->navigationBar()->setBarTintColor(InStoreStyle::red());
    nav->navigationBar()->setTitleTextAttributes(InStoreStyle::whiteTitleAttributes());
}

void ScannerViewController::placePreview() {
    // The overlay's frame is in its parent's coordinates while the preview sits in the root view's
    // layer, so the two line up as long as overlayImage is a direct subview of view(). Layout can
    // move the overlay after loading, which is why this is repeated on appearing, layout and
    // rotation.
    if (auto frame = overlayImage.lock(); frame && _prevLayer) _prevLayer->setFrame(frame->frame());
}

void ScannerViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->navigationBar()->setBarTintColor(InStoreStyle::red());
        nav->navigationBar()->setTintColor(InStoreStyle::red());
        nav->navigationBar()->setTranslucent(false);
    }
    placePreview();
    // On the first appearance viewDidLoad has already started the session, so the check avoids a
    // second start.
    if (_session && !_session->isRunning()) _session->startRunning();
}

void ScannerViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    placePreview();
}

void ScannerViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Covered by the product page: nothing is read until the scanner shows again.
    if (_session) _session->stopRunning();
}

void ScannerViewController::cancel() {
    // The presenter does the dismissing, which closes the whole navigation controller the scanner
    // was presented in.
    if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
}

void ScannerViewController::orientationDidChange(const fnd::Notification& notification) {
    fnd::log("Rotated!");
    placePreview();
    const fnd::Value turnedTo = notification.userInfo[dev::kApplicationStatusBarOrientationUserInfoKey];
    const auto orientation = static_cast<dev::InterfaceOrientation>(turnedTo.intValue());
    if (isLandscapeRight(orientation) && _prevLayer)
        _prevLayer->connection()->setVideoOrientation(dev::CaptureVideoOrientation::LandscapeLeft);
}

// Two conditions cover one read from start to end: detectionString while the request runs, then
// the presented page. The result hook empties detectionString shortly before the page is
// presented, but both happen in one main-thread call, so no frame is delivered in between.
void ScannerViewController::captureOutput(dev::CaptureMetadataOutput&,
                                          const std::vector<dev::MetadataObjectRef>& metadataObjects,
                                          dev::CaptureConnection&) {
    // A read is being looked up, or its page covers the scanner.
    if (detectionString || presentedViewController()) return;
    // The first EAN-13 in the frame wins; other symbologies and empty entries are passed over, and
    // a frame without a match leaves the scanner ready.
    for (const auto& object : metadataObjects) {
        // A value of one character would leave no UPC at all.
        if (object && object->type == dev::MetadataObjectTypeEAN13Code && object->stringValue &&
            object->stringValue->size() > 1) {
            detectionString = object->stringValue;
            break;
        }
    }
    if (!detectionString) return;
    detectionString = withoutFirstCharacter(*detectionString);
    // Set before the lookup starts, because the lookup resets it as soon as the request has been
    // handed over or refused. A read of "0012345678905" is sent as "012345678905" with type 222.
    gScannedProductCode = detectionString;
    if (!detectionString->empty()) makeServerCallToGetPoductDetails(*detectionString, ProductLookup::kUpcType);
}

void ScannerViewController::makeServerCallToGetPoductDetails(const std::string& code, int producutType) {
    lookup().makeServerCallToGetPoductDetails(code, producutType);
}

void ScannerViewController::startIndicator() { lookup().startIndicator(); }

void ScannerViewController::stopIndicator() { lookup().stopIndicator(); }

// The lookup's observers call its handlers directly, so a reply does not pass through this method
// or the failure one below; both are for direct callers.
void ScannerViewController::scannedResutls(const fnd::Notification& notification) {
    lookup().productDetailResutls(notification);
}

void ScannerViewController::scannedResutlsFailed(const fnd::Notification& notification) {
    lookup().productDetailResutlsFailed(notification);
}

void ScannerViewController::showErrorDialog() { lookup().showErrorDialog(); }

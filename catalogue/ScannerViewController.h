// The barcode scanner: the camera's live picture in a frame of the layout; the first EAN-13 code
// it reads, less its leading digit, is looked up as a UPC (type 222) and the product page is
// presented over the scanner. Storyboard "Scanner", identifier "ScannerController" (a navigation
// controller holding the scanner), presented modally.
//
// The capture session starts when the view loads. The metadata output reports on the main queue,
// so reading, the pending-read guard and the lookup all run on the main thread; while a read is
// being looked up further codes are ignored, and while the product page covers the scanner the
// session stops, to start again when the scanner shows. Main thread only.
#pragma once

#include "catalogue/ProductLookup.h"

#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include "platform/device/CaptureSession.h"

#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ScannerViewController : public ui::ViewController, public dev::CaptureMetadataOutputObjectsDelegate {
public:
    ~ScannerViewController() override;

    // Sets up the bar, the capture session and its preview, and starts the session.
    void viewDidLoad() override;
    // The bar again, the preview in its frame, and the session running again after a cover.
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;

    // The layout's cancel action: the scanner closes.
    void cancel();
    void orientationDidChange(const fnd::Notification& notification);
    // The codes of one frame.
    void captureOutput(dev::CaptureMetadataOutput& output, const std::vector<dev::MetadataObjectRef>& metadataObjects,
                       dev::CaptureConnection& connection) override;

    // The lookup pattern, for a UPC (the loading overlay is the lookup's).
    void makeServerCallToGetPoductDetails(const std::string& code, int producutType);
    void startIndicator();
    void stopIndicator();
    void scannedResutls(const fnd::Notification& notification);
    void scannedResutlsFailed(const fnd::Notification& notification);
    void showErrorDialog();

    std::weak_ptr<ui::View> overlayImage, scanPay, scannerGUI, scannerBox;
    dev::CaptureSessionRef _session;
    dev::CaptureDeviceRef _device;
    dev::CaptureDeviceInputRef _input;
    dev::CaptureMetadataOutputRef _output;
    ui::CaptureVideoPreviewLayerRef _prevLayer;
    // The pending read: the UPC being looked up; none while the scanner may take a new code.
    std::optional<std::string> detectionString;

private:
    ProductLookup& lookup();
    void styleBar();
    void placePreview();

    ProductLookupRef lookup_;
    fnd::ObserverTokenRef orientationObservation_;
};
using ScannerViewControllerRef = std::shared_ptr<ScannerViewController>;

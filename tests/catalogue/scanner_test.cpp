// The barcode scanner: camera frames in, the UPC lookup out, the pending-read guard, the product
// page over the scanner, failures and a phone without a camera.
#include "catalogue/CurrentProduct.h"
#include "catalogue/InStoreProductDetailViewController.h"
#include "catalogue/ScannerViewController.h"

#include "tests/catalogue/CatalogueTest.h"

#include "platform/device/Application.h"
#include "platform/device/Camera.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using cataloguetest::bannerCard;
using cataloguetest::productResponse;
using cataloguetest::replyText;
using cataloguetest::sku;

// The backend's replies are set and its requests are counted under this command name.
constexpr const char* kLookup = "getOptProductDetailsPageInfo";

std::string dataFile(const std::string& name) { return std::string(MYORVANE_TEST_DATA) + "/" + name; }

// A value of nullopt stands for a code that the camera has found but whose text could not be read.
dev::MetadataObjectRef code(const char* type, std::optional<std::string> value) {
    return std::make_shared<dev::MetadataMachineReadableCodeObject>(type, std::move(value));
}

class ScannerTest : public cataloguetest::CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // The camera's state is static and outlives a single test, so each test starts by putting
        // back a working camera. One test below sets an open error.
        dev::Camera::setPresent(true);
        dev::Camera::setOpenError(nullptr);
        // This is the standing answer to a lookup. A test that needs another one enqueues it, and
        // the queued reply is used first.
        backend.reply(kLookup, productReply());
    }
    static std::string productReply() {
        return replyText(productResponse({{bannerCard(sku("BLK", "Orvane One"), {})}}));
    }

    // Opens the scanner from the root, as the top bar's scan button does.
    void openScanner() {
        auto entry = ui::Storyboard::storyboardWithName("Scanner")->instantiateViewControllerWithIdentifier(
            "ScannerController");
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(entry);
        // A failed ASSERT returns from this helper alone, not from the test that called it.
        ASSERT_TRUE(nav);
        scanner = std::dynamic_pointer_cast<ScannerViewController>(nav->topViewController());
        ASSERT_TRUE(scanner);
        root->presentViewController(nav, false);
        // The layout has to run before the preview's frame can be compared with the overlay's.
        driver.layout();
    }
    void show(const std::string& image) {
        ASSERT_TRUE(dev::Camera::showFrame(dataFile(image)));
        // What the camera delivers is handled on the main run loop. Running the pending work here
        // means the scanner has seen the frame when show() returns.
        fnd::RunLoop::main().runPending();
    }
    void showCodes(const std::vector<dev::MetadataObjectRef>& codes) {
        dev::Camera::showCodes(codes);
        fnd::RunLoop::main().runPending();
    }
    // The product page comes up inside a navigation controller of its own, presented by the
    // scanner. The result is null until then, so the tests use it as the condition to wait for.
    std::shared_ptr<InStoreProductDetailViewController> pageOverScanner() const {
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(scanner->presentedViewController());
        return nav ? std::dynamic_pointer_cast<InStoreProductDetailViewController>(nav->topViewController()) : nullptr;
    }

    ScannerViewControllerRef scanner;
};

TEST_F(ScannerTest, AnEan13ImageIsLookedUpAsItsUpcAndOpensTheProductPage) {
    // The UPC is the thirteen digits without the first one, so 4006381333931 is looked up as
    // 006381333931. The text is kept as digits, since a number would lose the leading zeros.
    struct Case {
        const char* image;
        const char* upc;
    } cases[] = {
        {"barcode-ean13.png", "006381333931"},
        // The UPC-A reads as an EAN-13 with a leading 0; the UPC keeps its own leading 0.
        {"barcode-upca-photo.jpg", "036000291452"},
        // The QR code and the Code-128 beside the EAN-13 are passed over.
        {"barcodes-qr-code128-ean13.png", "006381333931"},
    };
    // The backend keeps the requests of earlier rounds, so the expected count grows by one with
    // each image.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        openScanner();
        ASSERT_TRUE(scanner->_session->isRunning());
        EXPECT_EQ(scanner->_prevLayer->videoGravity(), ui::LayerVideoGravity::ResizeAspectFill);
        EXPECT_EQ(scanner->_prevLayer->frame(), scanner->overlayImage.lock()->frame());

        // The answer waits until the read's state has been looked at: a quick one could otherwise
        // end the read before the frame's turn is over.
        backend.enqueue(kLookup, testsupport::Reply::neverAnswers());
        show(c.image);
        ASSERT_EQ(scanner->detectionString, std::optional<std::string>(c.upc));
        EXPECT_FALSE(gScannedProductCode);   // cleared once the request is out
        EXPECT_TRUE(driver.find<CustomActivityIndicatorView>());
        // The request is held on the backend until the state of a running lookup has been checked:
        // the code is remembered and the indicator is up. Answering it then lets the page open.
        ASSERT_TRUE(backend.waitForHeld(1));
        ASSERT_TRUE(backend.answerHeld(0, testsupport::Reply::json(productReply())));

        ASSERT_TRUE(runUntil([&] { return pageOverScanner() != nullptr; }));
        ASSERT_EQ(backend.requests(kLookup).size(), ++sent);
        const fnd::Value command = backend.lastCommand(kLookup);
        EXPECT_EQ(command["upc"].str(), c.upc);
        // The scanner knows only the barcode, so the command carries a upc and no sku.
        EXPECT_FALSE(command.contains("sku"));
        // The remembered code is cleared once the lookup is answered. While it is set, a new frame
        // starts nothing.
        EXPECT_FALSE(scanner->detectionString);
        EXPECT_FALSE(driver.find<CustomActivityIndicatorView>());
        EXPECT_EQ(pageOverScanner()->m_json["cards"][0][0]["templateid"].str(), "productBannerCard");

        // Covered by the page, the scanner reads nothing.
        EXPECT_FALSE(scanner->_session->isRunning());
        show(c.image);
        EXPECT_FALSE(scanner->detectionString);
        // The page alone goes: the scanner reads again.
        scanner->dismissViewControllerAnimated(false);
        EXPECT_TRUE(scanner->_session->isRunning());

        root->dismissViewControllerAnimated(false);
        driver.layout();
    }
}

TEST_F(ScannerTest, OnlyTheFirstUsableEan13StartsALookupAndOnlyOneAtATime) {
    openScanner();
    // Neither of the first two frames starts a lookup. One holds other kinds of code, the other an
    // EAN-13 without text and one with a single digit.
    showCodes({code(dev::MetadataObjectTypeQRCode, "https://example.org/p/1"),
               code(dev::MetadataObjectTypeCode128Code, "SKU-778")});
    showCodes({code(dev::MetadataObjectTypeEAN13Code, std::nullopt), code(dev::MetadataObjectTypeEAN13Code, "4")});
    EXPECT_FALSE(scanner->detectionString);

    // Two usable codes arrive in one frame and the first in the list wins: 0012345678905 becomes
    // 012345678905.
    showCodes({code(dev::MetadataObjectTypeEAN13Code, "0012345678905"),
               code(dev::MetadataObjectTypeEAN13Code, "4006381333931")});
    EXPECT_EQ(scanner->detectionString, std::optional<std::string>("012345678905"));
    // Still pending: more codes in view start nothing.
    show("barcode-ean13.png");
    show("barcode-upca-photo.jpg");
    ASSERT_TRUE(runUntil([&] { return pageOverScanner() != nullptr; }));
    // One request in all shows that the second code of the frame and the two later images were
    // ignored, not queued.
    ASSERT_EQ(backend.requests(kLookup).size(), 1u);
    EXPECT_EQ(backend.lastCommand(kLookup)["upc"].str(), "012345678905");
}

TEST_F(ScannerTest, AfterAFailedLookupTheSameCodeIsReadAgain) {
    testsupport::Reply failed;
    // The failure is carried by the status code in the body of an otherwise ordinary reply.
    failed.body = replyText(fnd::Value::dictionary({{"cmd", kLookup}, {"statuscode", "500"}}));
    // The failed reply serves one request. The second lookup gets the fixture's standing reply and
    // opens the page.
    backend.enqueue(kLookup, failed);
    openScanner();
    show("barcode-ean13.png");
    ASSERT_TRUE(runUntil([&] { return driver.hasAlert(); }));
    EXPECT_EQ(driver.alertTitle(), "");
    EXPECT_EQ(driver.alertMessage(), "Unable to process your request");
    EXPECT_EQ(driver.alertButtonTitles(), std::vector<std::string>{"Cancel"});
    // The code must be forgotten after a failure as well, or the guard against a second lookup
    // would block every later read.
    EXPECT_FALSE(scanner->detectionString);
    EXPECT_FALSE(gScannedProductCode);
    EXPECT_FALSE(driver.find<CustomActivityIndicatorView>());
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));

    EXPECT_TRUE(scanner->_session->isRunning());
    show("barcode-ean13.png");
    ASSERT_TRUE(runUntil([&] { return pageOverScanner() != nullptr; }));
    EXPECT_EQ(backend.requests(kLookup).size(), 2u);
}

TEST_F(ScannerTest, ClosingThePageClosesTheScannerToo) {
    openScanner();
    show("barcode-ean13.png");
    ASSERT_TRUE(runUntil([&] { return pageOverScanner() != nullptr; }));
    std::weak_ptr<ScannerViewController> weak = scanner;
    // The page is found through the scanner, so this call has to come before the fixture lets go
    // of its reference.
    pageOverScanner()->pop();
    // The fixture's own reference would keep the scanner alive and the weak one could never
    // expire.
    scanner.reset();
    // The page and the scanner leave with an animation, so the clock is moved past it before the
    // root is checked.
    advance(ui::ViewController::kTransitionDuration);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(weak.expired());
}

TEST_F(ScannerTest, WithoutACameraTheScreenReadsNothingAndStillCloses) {
    // The error has to be set before the scanner opens, because opening the screen is what tries
    // to open the camera.
    dev::Camera::setOpenError(
        fnd::makeError(dev::CaptureErrorDomain, dev::CaptureErrorNotAuthorized, "Not authorized"));
    fnd::Log::startCapture();
    openScanner();
    const auto lines = fnd::Log::captured();
    // The log is searched for the start of the line, so the check covers the error's domain and
    // code but not the wording after them.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Error: Error Domain=AVFoundationErrorDomain Code=-11852", 0) == 0;
    }));
    EXPECT_FALSE(scanner->_input);
    show("barcode-ean13.png");
    EXPECT_FALSE(scanner->detectionString);

    // The way out must work without a camera, so the screen is closed with its own bar button.
    ASSERT_TRUE(driver.tapBarButtonItem(scanner->navigationItem()->leftBarButtonItem()));
    advance(ui::ViewController::kTransitionDuration);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(backend.requests(kLookup).empty());
}

TEST_F(ScannerTest, HeldLandscapeRightThePictureIsTurnedToLandscapeLeft) {
    auto& application = dev::Application::sharedApplication();
    openScanner();
    EXPECT_EQ(scanner->_prevLayer->connection()->videoOrientation(), dev::CaptureVideoOrientation::Portrait);
    // The turn happens while the scanner is open, so the preview has to follow the status bar. The
    // second half opens the scanner in a turned state, where no change arrives and the orientation
    // must be read at the start.
    application.setStatusBarOrientation(dev::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(scanner->_prevLayer->connection()->videoOrientation(), dev::CaptureVideoOrientation::LandscapeLeft);
    root->dismissViewControllerAnimated(false);

    openScanner();   // opened while held so
    EXPECT_EQ(scanner->_prevLayer->connection()->videoOrientation(), dev::CaptureVideoOrientation::LandscapeLeft);
    // The application object is shared, so the orientation is put back to keep it from reaching
    // later tests.
    application.setStatusBarOrientation(dev::InterfaceOrientation::Portrait);
}

}  // namespace

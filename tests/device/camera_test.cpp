/*
 * Follows what is shown to the simulated camera through a running capture session and its metadata
 * output to a delegate on the main queue. Tests build that chain with scanner(), feed it image
 * files, raw bytes or ready-made codes, and turn the main run loop before looking at what the
 * Reader collected. Frames that cannot be decoded are reported by showFrame itself, through its
 * result and error, and not to the delegate. The presence of the camera and its open error outlive
 * a single scanner, so SetUp restores both.
 */
#include "tests/support/TestEnvironment.h"

#include "platform/device/Camera.h"
#include "platform/device/CaptureSession.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace dev;

namespace {

using Code = std::pair<std::string, std::string>;   // type, value ("(null)" when absent)

// Adds one inner vector per callback, so the size of frames counts callbacks, and an empty frames
// means the delegate was not called at all. allOnMain stays false once a callback has come on
// another thread.
struct Reader : CaptureMetadataOutputObjectsDelegate {
    std::vector<std::vector<Code>> frames;
    bool allOnMain = true;
    void captureOutput(CaptureMetadataOutput&, const std::vector<MetadataObjectRef>& objects,
                       CaptureConnection&) override {
        allOnMain = allOnMain && fnd::RunLoop::isMainThread();
        std::vector<Code> frame;
        for (const auto& o : objects) frame.emplace_back(o->type, o->stringValue.value_or("(null)"));
        frames.push_back(std::move(frame));
    }
};

std::string dataFile(const std::string& name) { return std::string(MYORVANE_TEST_DATA) + "/" + name; }

fnd::Bytes readData(const std::string& name) {
    fnd::Bytes bytes;
    EXPECT_TRUE(fnd::files::read(dataFile(name), bytes)) << name;
    return bytes;
}

// The JPEG with its frame header rewritten to another size: the scan data then reads as garbage.
fnd::Bytes withFrameSize(fnd::Bytes jpeg, int width, int height) {
    // Finds the first FF C0 marker, the header of a baseline frame. After the marker come two
    // length bytes and one precision byte, so height starts at i + 5 and width at i + 7. The loop
    // bound keeps all four bytes inside the buffer; without a marker the copy is returned
    // unchanged.
    for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // JPEG stores sizes high byte first: 1600 is 0x0640 and becomes 06 40.
            const std::uint8_t size[] = {std::uint8_t(height >> 8), std::uint8_t(height), std::uint8_t(width >> 8),
                                         std::uint8_t(width)};
            std::copy(size, size + 4, jpeg.begin() + i + 5);
            break;
        }
    }
    return jpeg;
}

const std::string kEan13 = MetadataObjectTypeEAN13Code;
const std::string kQr = MetadataObjectTypeQRCode;
const std::string kCode128 = MetadataObjectTypeCode128Code;

class CameraTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The camera is process-wide; a run of the whole file in one process must not carry it over.
        Camera::setPresent(true);
        Camera::setOpenError(nullptr);
    }
    // A scanner as a screen sets one up: session, camera input when it can be made, metadata
    // output reading `types` (every type offered when empty), running.
    struct Scanner {
        // The test owns the session, output and reader through this struct, so letting it go out
        // of scope, or resetting one member, is how a test drops its hold on them.
        CaptureSessionRef session = std::make_shared<CaptureSession>();
        CaptureMetadataOutputRef output = std::make_shared<CaptureMetadataOutput>();
        std::shared_ptr<Reader> reader = std::make_shared<Reader>();
        fnd::ErrorRef error;
    };
    // The order matters: the output offers types only once its session has a camera input, and
    // setting a type that is not offered drops it. The input is therefore added first and the
    // types are set last. When no input can be made, its error stays in the result and the rest is
    // still built, with no types.
    Scanner scanner(const std::vector<std::string>& types = {}, bool start = true) {
        Scanner s;
        auto input = CaptureDeviceInput::deviceInputWithDevice(
            CaptureDevice::defaultDeviceWithMediaType(MediaTypeVideo), &s.error);
        if (input) s.session->addInput(input);
        // Callbacks go through the main queue, so a test sees them only after running the main
        // loop.
        s.output->setMetadataObjectsDelegate(s.reader, fnd::DispatchQueue::mainQueue());
        s.session->addOutput(s.output);
        s.output->setMetadataObjectTypes(types.empty() ? s.output->availableMetadataObjectTypes() : types);
        if (start) s.session->startRunning();
        return s;
    }
    void show(const std::string& file) {
        fnd::ErrorRef error;
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but
        // carries on.
        ASSERT_TRUE(Camera::showFrame(dataFile(file), &error)) << error->description();
    }
};

TEST_F(CameraTest, ImagesAreReadToTheirCodesOfTheSetTypesOnTheMainQueue) {
    struct Case {
        std::string file;
        std::vector<std::string> types;
        std::vector<Code> expected;   // sorted; empty: no callback at all
    };
    // Only codes of the set types are passed on. In the last row the picture is readable but its
    // one code is of another type, and the delegate is then not called, not even with an empty
    // list.
    const std::vector<Case> cases{
        {"barcode-ean13.png", {kEan13}, {{kEan13, "4006381333931"}}},
        // A UPC-A in a noisy JPEG photo comes as the EAN-13 with a leading zero.
        {"barcode-upca-photo.jpg", {kEan13}, {{kEan13, "0036000291452"}}},
        {"barcode-upca-photo.jpg", {}, {{kEan13, "0036000291452"}}},
        {"barcodes-qr-code128-ean13.png", {kEan13}, {{kEan13, "4006381333931"}}},
        {"barcodes-qr-code128-ean13.png", {kQr, kCode128}, {{kCode128, "SKU-778"}, {kQr, "https://example.org/p/1"}}},
        {"barcode-ean13.png", {kQr, kCode128}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " / " + std::to_string(c.types.size()) + " types");
        Scanner s = scanner(c.types);
        show(c.file);
        EXPECT_TRUE(s.reader->frames.empty()) << "delivered inside showFrame";
        fnd::RunLoop::main().runPending();
        if (c.expected.empty()) {
            EXPECT_TRUE(s.reader->frames.empty());
            continue;
        }
        // One callback per frame, also when the frame holds two matching codes.
        ASSERT_EQ(s.reader->frames.size(), 1u);
        std::vector<Code> got = s.reader->frames[0];
        // The test does not fix the order in which codes are found in a picture, so both sides are
        // compared sorted.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(s.reader->allOnMain);
    }
}

TEST_F(CameraTest, CodesOfOneFrameKeepTheirOrderAndMissingValues) {
    Scanner s = scanner({kEan13});
    auto code = [](std::string type, std::optional<std::string> value) {
        return std::make_shared<MetadataMachineReadableCodeObject>(std::move(type), std::move(value));
    };
    // Ready-made codes skip the image reading. The QR code is filtered out, the code without a
    // value is still delivered, and "2" stays ahead of "1", so nothing sorts them on the way.
    Camera::showCodes({code(kQr, "q"), code(kEan13, std::nullopt), code(kEan13, "2"), code(kEan13, "1")});
    fnd::RunLoop::main().runPending();
    EXPECT_EQ(s.reader->frames, (std::vector<std::vector<Code>>{{{kEan13, "(null)"}, {kEan13, "2"}, {kEan13, "1"}}}));
}

TEST_F(CameraTest, OfferedTypesNeedACameraInputAndUnofferedOnesAreDropped) {
    // The session is not started: types are on offer as soon as the input and output are joined.
    Scanner s = scanner({}, false);
    auto offered = s.output->availableMetadataObjectTypes();
    for (const std::string& type : {kEan13, kQr, kCode128}) EXPECT_NE(std::find(offered.begin(), offered.end(), type), offered.end()) << type;
    // The unknown type is dropped and the repeated one kept once, so three entries become one.
    s.output->setMetadataObjectTypes({"org.example.Unknown", kQr, kQr});
    EXPECT_EQ(s.output->metadataObjectTypes(), std::vector<std::string>{kQr});
    EXPECT_NE(s.output->connectionWithMediaType(MediaTypeVideo), nullptr);

    auto bare = std::make_shared<CaptureMetadataOutput>();
    std::make_shared<CaptureSession>()->addOutput(bare);
    // This session has no camera input, so the output offers nothing, and even a type known to the
    // reader is dropped.
    EXPECT_TRUE(bare->availableMetadataObjectTypes().empty());
    bare->setMetadataObjectTypes({kEan13});
    EXPECT_TRUE(bare->metadataObjectTypes().empty());
}

TEST_F(CameraTest, AbsentOrRefusingCameraGivesNoInputAndReadsNothing) {
    struct Case {
        const char* name;
        bool present;
        fnd::ErrorRef openError;
        long expectedCode;
    };
    // An absent camera yields no device, and making an input from that null device gives the "not
    // connected" error. A refusing camera yields a device, and the injected error appears only
    // when the input is made.
    const std::vector<Case> cases{
        {"absent", false, nullptr, CaptureErrorDeviceNotConnected},
        {"refused", true, fnd::makeError(CaptureErrorDomain, CaptureErrorNotAuthorized, "not allowed"), CaptureErrorNotAuthorized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Camera::setPresent(c.present);
        Camera::setOpenError(c.openError);
        EXPECT_EQ(CaptureDevice::defaultDeviceWithMediaType(MediaTypeVideo) != nullptr, c.present);
        Scanner s = scanner();
        ASSERT_NE(s.error, nullptr);
        EXPECT_EQ(s.error->domain, CaptureErrorDomain);
        EXPECT_EQ(s.error->code, c.expectedCode);
        EXPECT_TRUE(s.session->inputs().empty());
        EXPECT_TRUE(s.output->metadataObjectTypes().empty());
        // show() asserts success even here: a frame that no session reads is not an error.
        show("barcode-ean13.png");
        Camera::showCodes({std::make_shared<MetadataMachineReadableCodeObject>(kEan13, "1")});
        fnd::RunLoop::main().runPending();
        EXPECT_TRUE(s.reader->frames.empty());
    }
}

TEST_F(CameraTest, OnlyRunningSessionsRead) {
    // The three scanners exist side by side while one frame is shown. One was never started, one
    // was started and then stopped, and only the third may report.
    Scanner idle = scanner({kEan13}, false);
    Scanner stopped = scanner({kEan13});
    stopped.session->stopRunning();
    Scanner running = scanner({kEan13});
    show("barcode-ean13.png");
    fnd::RunLoop::main().runPending();
    EXPECT_TRUE(idle.reader->frames.empty());
    EXPECT_TRUE(stopped.reader->frames.empty());
    EXPECT_EQ(running.reader->frames.size(), 1u);

    // A session that is gone, or a delegate that is gone, gets nothing and breaks nothing.
    running.reader.reset();
    { Scanner dropped = scanner({kEan13}); }
    // No check follows, because getting through this turn of the loop is the test. The session of
    // the third scanner still runs although the test has let go of its reader.
    show("barcode-ean13.png");
    fnd::RunLoop::main().runPending();
}

TEST_F(CameraTest, UnreadableFramesFailAndDeliverNothing) {
    Scanner s = scanner();
    const fnd::Bytes png = readData("barcode-ean13.png"), jpeg = readData("barcode-upca-photo.jpg");
    // The first 40 bytes of the PNG hold the 8-byte signature, the 25-byte header chunk and 7
    // bytes of what follows, so the size is known but the pixels are missing. 32767 x 32767 is
    // 1,073,676,289 pixels, about 1 GB at one byte each.
    const std::vector<std::pair<const char*, fnd::Bytes>> cases{
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated PNG", fnd::Bytes(png.begin(), png.begin() + 40)},
        {"truncated JPEG header", fnd::Bytes(jpeg.begin(), jpeg.begin() + 100)},
        // Refused before 1 GB of pixels is allocated.
        {"oversized JPEG", withFrameSize(jpeg, 32767, 32767)},
    };
    for (const auto& [name, bytes] : cases) {
        fnd::ErrorRef error;
        EXPECT_FALSE(Camera::showFrame(bytes, &error)) << name;
        EXPECT_NE(error, nullptr) << name;
    }
    fnd::ErrorRef error;
    EXPECT_FALSE(Camera::showFrame(dataFile("no-such-frame.png"), &error));
    EXPECT_NE(error, nullptr);
    // Delivery would come only on a turn of the loop, so without this line the last check would
    // pass whatever had been queued.
    fnd::RunLoop::main().runPending();
    EXPECT_TRUE(s.reader->frames.empty());
}

// Frames like these once made the reader's thorough search abort the whole process.
TEST_F(CameraTest, GarbledPhotosAreReadWithoutBringingDownTheProcess) {
    Scanner s = scanner();
    const fnd::Bytes jpeg = readData("barcode-upca-photo.jpg");
    // Only the header is altered, so the picture decodes to garbage of the stated size and
    // showFrame must still succeed. What the reader makes of it is left unchecked.
    for (auto [width, height] : {std::pair{800, 220}, std::pair{1600, 1600}}) {
        fnd::ErrorRef error;
        EXPECT_TRUE(Camera::showFrame(withFrameSize(jpeg, width, height), &error)) << width << " x " << height;
    }
    fnd::RunLoop::main().runPending();
}

}  // namespace

// Camera frames: any bytes shown to the camera as a frame, read by a running capture session with
// two metadata outputs, one wanting every type the camera offers and one only EAN-13 codes, as the
// scanner does. A frame that is no readable image delivers nothing; one that is delivers, at most
// once per output and asynchronously, only codes of the output's types, the EAN-13 output getting
// exactly the EAN-13 codes the other got, each of 13 digits.
#include "fuzz/FuzzSupport.h"

#include "platform/device/Camera.h"
#include "platform/device/CaptureSession.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Reader : dev::CaptureMetadataOutputObjectsDelegate {
    std::vector<std::vector<dev::MetadataObjectRef>> frames;
    void captureOutput(dev::CaptureMetadataOutput&, const std::vector<dev::MetadataObjectRef>& codes,
                       dev::CaptureConnection&) override {
        frames.push_back(codes);
    }
};

struct Output {
    dev::CaptureMetadataOutputRef output = std::make_shared<dev::CaptureMetadataOutput>();
    std::shared_ptr<Reader> reader = std::make_shared<Reader>();
};

// Built once: the session, its camera input and the outputs stay as they are between inputs;
// only what the readers got is cleared. Never destroyed, as a screen's session is not: at exit
// the platform's list of running sessions may already be gone.
dev::CaptureSessionRef& gSession = *new dev::CaptureSessionRef();
Output& gEveryType = *new Output();
Output& gEan13 = *new Output();

bool isDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    gSession = std::make_shared<dev::CaptureSession>();
    fnd::ErrorRef error;
    auto input = dev::CaptureDeviceInput::deviceInputWithDevice(
        dev::CaptureDevice::defaultDeviceWithMediaType(dev::MediaTypeVideo), &error);
    fuzz::require(input != nullptr, "the camera opens");
    gSession->addInput(input);
    for (Output* o : {&gEveryType, &gEan13}) {
        o->output->setMetadataObjectsDelegate(o->reader, fnd::DispatchQueue::mainQueue());
        gSession->addOutput(o->output);
    }
    gEveryType.output->setMetadataObjectTypes(gEveryType.output->availableMetadataObjectTypes());
    gEan13.output->setMetadataObjectTypes({dev::MetadataObjectTypeEAN13Code});
    fuzz::require(gEveryType.output->metadataObjectTypes() == dev::Camera::codeTypes(), "every type is offered");
    gSession->startRunning();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gEveryType.reader->frames.clear();
    gEan13.reader->frames.clear();

    fnd::ErrorRef error;
    const bool shown = dev::Camera::showFrame(fnd::Bytes(data, data + size), &error);
    fuzz::require(shown == !error, "a frame that is refused says why");
    fuzz::require(gEveryType.reader->frames.empty() && gEan13.reader->frames.empty(), "codes arrive asynchronously");
    fnd::RunLoop::main().runPending();

    fuzz::require(gEveryType.reader->frames.size() <= 1 && gEan13.reader->frames.size() <= 1,
                  "a frame is delivered at most once to each output");
    if (!shown) fuzz::require(gEveryType.reader->frames.empty(), "a frame that is no image delivers nothing");
    std::vector<std::string> ean13s;
    for (const std::vector<dev::MetadataObjectRef>& frame : gEveryType.reader->frames) {
        fuzz::require(!frame.empty(), "a frame without codes calls nothing");
        for (const dev::MetadataObjectRef& code : frame) {
            const auto& types = dev::Camera::codeTypes();
            fuzz::require(std::find(types.begin(), types.end(), code->type) != types.end(), "a code of a known type");
            if (code->type != dev::MetadataObjectTypeEAN13Code) continue;
            fuzz::require(code->stringValue && code->stringValue->size() == 13 && isDigits(*code->stringValue),
                          "an EAN-13 reads as 13 digits");
            ean13s.push_back(*code->stringValue);
        }
    }
    std::vector<std::string> scanned;
    for (const std::vector<dev::MetadataObjectRef>& frame : gEan13.reader->frames)
        for (const dev::MetadataObjectRef& code : frame) scanned.push_back(code->stringValue.value_or(""));
    fuzz::require(scanned == ean13s, "the EAN-13 output gets exactly the frame's EAN-13 codes");
    return 0;
}

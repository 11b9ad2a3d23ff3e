#include "platform/device/Camera.h"

#include "platform/foundation/Files.h"

// Results give their text as UTF-8.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <exception>

namespace dev {

namespace {

struct CameraState {
    bool present = true;
    fnd::ErrorRef openError;
};

CameraState& state() {
    static CameraState camera;
    return camera;
}

// The symbologies the camera reads and the type names it reports them under. A UPC-A is read as
// the EAN-13 it is a subset of.
struct Symbology {
    ZXing::BarcodeFormats formats;
    const char* type;
};
const std::vector<Symbology>& symbologies() {
    using F = ZXing::BarcodeFormat;
    static const std::vector<Symbology> table = {
        {F::UPCE, MetadataObjectTypeUPCECode},
        {F::EAN8, MetadataObjectTypeEAN8Code},
        {ZXing::BarcodeFormats(F::EAN13) | F::UPCA, MetadataObjectTypeEAN13Code},
        {F::Code39, MetadataObjectTypeCode39Code},
        {F::Code93, MetadataObjectTypeCode93Code},
        {F::Code128, MetadataObjectTypeCode128Code},
        {F::ITF, MetadataObjectTypeInterleaved2of5Code},
        {F::PDF417, MetadataObjectTypePDF417Code},
        {F::QRCode, MetadataObjectTypeQRCode},
        {F::Aztec, MetadataObjectTypeAztecCode},
        {F::DataMatrix, MetadataObjectTypeDataMatrixCode},
    };
    return table;
}

// A frame as the code reader takes it: 8-bit luminance rows, top to bottom.
struct GrayFrame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

// Some reasonable limits for a camera frame.
constexpr long kMaxSide = 12000;
constexpr long kMaxPixels = 50L * 1000 * 1000;

bool acceptableSize(long width, long height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

bool decodePng(const fnd::Bytes& bytes, GrayFrame& frame) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    if (!acceptableSize(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_GRAY;
    frame.width = static_cast<int>(image.width);
    frame.height = static_cast<int>(image.height);
    frame.pixels.assign(PNG_IMAGE_SIZE(image), 0);
    // Transparent parts read as white paper, so dark bars on a clear background stay readable.
    const png_color white{255, 255, 255};
    if (!png_image_finish_read(&image, &white, frame.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

// libjpeg's fatal errors must not return into it: error_exit jumps back to the decoder, which
// fails. The frame that calls setjmp holds nothing with a destructor.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFatal(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr) {}

bool decodeJpeg(const fnd::Bytes& bytes, GrayFrame* frame) {
    jpeg_decompress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFatal;
    failure.manager.output_message = jpegQuiet;
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !acceptableSize(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    frame->width = static_cast<int>(info.output_width);
    frame->height = static_cast<int>(info.output_height);
    frame->pixels.assign(static_cast<std::size_t>(frame->width) * frame->height, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = frame->pixels.data() + static_cast<std::size_t>(info.output_scanline) * frame->width;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool decodeFrame(const fnd::Bytes& bytes, GrayFrame& frame) {
    static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
    static const std::uint8_t kJpeg[] = {0xFF, 0xD8};
    auto startsWith = [&bytes](const std::uint8_t* magic, std::size_t size) {
        return bytes.size() > size && std::equal(magic, magic + size, bytes.begin());
    };
    if (startsWith(kPng, sizeof kPng)) return decodePng(bytes, frame);
    if (startsWith(kJpeg, sizeof kJpeg)) return decodeJpeg(bytes, &frame);
    return false;
}

std::vector<MetadataObjectRef> readCodes(const GrayFrame& frame, const std::vector<std::string>& types) {
    ZXing::BarcodeFormats formats;
    for (const Symbology& symbology : symbologies()) {
        if (std::find(types.begin(), types.end(), symbology.type) != types.end()) formats |= symbology.formats;
    }
    // No format would mean every format to the reader.
    if (formats.empty()) return {};
    const ZXing::ImageView view(frame.pixels.data(), frame.width, frame.height, ZXing::ImageFormat::Lum);
    auto read = [&](bool thorough) {
        ZXing::DecodeHints hints;
        hints.setFormats(formats);
        hints.setTryRotate(true);
        // The thorough search of this reader version asserts, and aborts the process, when it
        // meets a linear code twice in one frame; it is only used to look for a single code.
        hints.setTryHarder(thorough);
        if (thorough) hints.setMaxNumberOfSymbols(1);
        return ZXing::ReadBarcodes(view, hints);
    };
    ZXing::Results results;
    try {
        results = read(false);
        // A real photo (blurred, skewed, dim) often needs the thorough look.
        if (results.empty()) results = read(true);
    } catch (const std::exception&) {
        // A frame the reader chokes on reads as one without codes.
        return {};
    }
    std::vector<MetadataObjectRef> codes;
    for (const ZXing::Result& result : results) {
        if (!result.isValid()) continue;
        for (const Symbology& symbology : symbologies()) {
            if (!symbology.formats.testFlag(result.format())) continue;
            std::string text = result.text();
            if (result.format() == ZXing::BarcodeFormat::UPCA) text = "0" + text;
            codes.push_back(std::make_shared<MetadataMachineReadableCodeObject>(symbology.type, std::move(text)));
            break;
        }
    }
    return codes;
}

}  // namespace

void Camera::setPresent(bool present) { state().present = present; }

bool Camera::isPresent() { return state().present; }

void Camera::setOpenError(fnd::ErrorRef error) { state().openError = std::move(error); }

fnd::ErrorRef Camera::openError() { return state().openError; }

const std::vector<std::string>& Camera::codeTypes() {
    static const std::vector<std::string> types = [] {
        std::vector<std::string> names;
        for (const Symbology& symbology : symbologies()) names.emplace_back(symbology.type);
        return names;
    }();
    return types;
}

namespace {

std::shared_ptr<const fnd::Bytes>& shownFrame() {
    static std::shared_ptr<const fnd::Bytes> frame;
    return frame;
}

}  // namespace

std::shared_ptr<const fnd::Bytes> Camera::currentFrame() { return shownFrame(); }
void Camera::resetFrame() { shownFrame().reset(); }

bool Camera::showFrame(const fnd::Bytes& image, fnd::ErrorRef* error) {
    GrayFrame frame;
    if (!decodeFrame(image, frame)) {
        if (error) *error = fnd::makeError(CaptureErrorDomain, CaptureErrorDecodeFailed, "Cannot Decode: the frame is not a readable PNG or JPEG image");
        return false;
    }
    shownFrame() = std::make_shared<const fnd::Bytes>(image);
    showCodes(readCodes(frame, CaptureSession::wantedTypes()));
    return true;
}

bool Camera::showFrame(const std::string& path, fnd::ErrorRef* error) {
    fnd::Bytes bytes;
    if (!fnd::files::read(path, bytes, error)) return false;
    return showFrame(bytes, error);
}

void Camera::showCodes(const std::vector<MetadataObjectRef>& codes) {
    if (!codes.empty()) CaptureSession::deliverFrame(codes);
}

}  // namespace dev

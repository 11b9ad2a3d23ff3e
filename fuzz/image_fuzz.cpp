// Image bytes as an image host sends them: PNG or JPEG of any size, truncated or corrupt, or
// anything else, decoded at the scale of a one-, two- or three-times screen. What decodes lies
// within the size limit with one RGBA pixel per point of its size at its scale, and written as
// PNG it reads back to the same pixels.
#include "fuzz/FuzzSupport.h"

#include "platform/ui/Image.h"

#include <cstdint>

namespace {

// Written and read again only while that stays cheap.
constexpr long kRoundTripPixels = 256 * 256;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The whole input is the image, so the seeds are image files as they are; the scale follows it.
    const double scale = static_cast<double>(size % 3 + 1);
    const fnd::Bytes bytes(data, data + size);
    ui::ImageRef image = ui::Image::imageWithData(bytes, scale);
    if (!image) return 0;

    const long w = image->pixelWidth(), h = image->pixelHeight();
    fuzz::require(w > 0 && h > 0 && w <= ui::Image::kMaxSide && h <= ui::Image::kMaxSide &&
                      w * h <= ui::Image::kMaxPixels,
                  "a decoded image lies within the size limit");
    fuzz::require(image->rgba().size() == static_cast<std::size_t>(w * h * 4), "one RGBA pixel per point");
    fuzz::require(image->scale() == scale && image->size().width == w / scale && image->size().height == h / scale,
                  "the size is in points at the scale asked for");
    if (w * h > kRoundTripPixels) return 0;
    const fnd::Bytes png = image->pngRepresentation();
    ui::ImageRef again = ui::Image::imageWithData(png, scale);
    fuzz::require(again && again->pixelWidth() == w && again->pixelHeight() == h && again->rgba() == image->rgba(),
                  "written as PNG the image reads back to the same pixels");
    return 0;
}

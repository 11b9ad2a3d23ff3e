// Images: decoded from PNG or JPEG bytes, or taken by name from the application bundle's registry.
// Pixels are 8-bit RGBA; the size is in points (pixels divided by the scale). Immutable.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

enum class ImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

class Image;
using ImageRef = std::shared_ptr<Image>;

class Image : public fnd::Object {
public:
    // Some reasonable limits for decoded images, in pixels.
    static constexpr long kMaxSide = 16384;
    static constexpr long kMaxPixels = 40L * 1000 * 1000;

    // PNG or JPEG bytes; none for anything else, for corrupt or truncated bytes and for images
    // beyond the size limit.
    static ImageRef imageWithData(const fnd::Bytes& bytes, double scale = 1);
    // A bundle image by name, with or without ".png"; none when nothing is registered under it.
    static ImageRef named(const std::string& name);
    // The bundle: images registered by name (with or without ".png"). Registering again replaces.
    static void registerNamed(const std::string& name, ImageRef image);
    // A bundle image that is a transparent placeholder of the given size.
    static void registerNamed(const std::string& name, Size size);
    // A bundle image drawn the first time it is asked for, so a process pays only for the pictures
    // its screens show. Main thread only, as every read of the bundle.
    static void registerNamed(const std::string& name, std::function<ImageRef()> draw);
    static void resetBundle();
    // A new image of the size, filled with the colour (transparent when none).
    static ImageRef imageWithSize(Size size, const ColorRef& fill = nullptr, double scale = 1);

    Size size() const { return {pixelWidth_ / scale_, pixelHeight_ / scale_}; }
    double scale() const { return scale_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    // RGBA rows, top to bottom (an image made without pixels reads as transparent).
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    // The bundle name it was found under ("" for decoded images).
    const std::string& name() const { return name_; }

    ImageRenderingMode renderingMode() const { return renderingMode_; }
    ImageRef imageWithRenderingMode(ImageRenderingMode mode) const;
    const EdgeInsets& capInsets() const { return capInsets_; }
    ImageRef resizableImageWithCapInsets(EdgeInsets insets) const;

    // PNG bytes, written with the fast compression level; empty on failure.
    fnd::Bytes pngRepresentation() const;
    std::string description() const override;

    Image(int pixelWidth, int pixelHeight, double scale, std::vector<std::uint8_t> rgba);

private:
    int pixelWidth_ = 0, pixelHeight_ = 0;
    double scale_ = 1;
    std::vector<std::uint8_t> rgba_;
    std::string name_;
    ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
    EdgeInsets capInsets_;
};

}  // namespace ui

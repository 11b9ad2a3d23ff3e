/*
 * Decodes PNG and JPEG bytes into RGBA pixels, keeps the registry of named images, and writes
 * images back out as PNG. imageWithData() picks a decoder by the leading bytes, and both decoders
 * check the size in the header before making room for pixels. Registry entries hold either a
 * finished image or a function that named() runs on first request. Changing a property of an image
 * means copying it, so holders of the old one see no change.
 */
#include "platform/ui/Image.h"

#include "platform/foundation/Log.h"

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace ui {

namespace {

// Both sides are bounded before the product is taken, which keeps w * h within 2^28, so it fits
// even a 32-bit long. A picture of 8000 by 5000 is exactly at the pixel limit and passes; 16384 by
// 2442 has sides within bounds but 40,009,728 pixels and fails.
bool acceptableSize(long w, long h) {
    return w > 0 && h > 0 && w <= Image::kMaxSide && h <= Image::kMaxSide && w * h <= Image::kMaxPixels;
}

// Either image is set, or draw is still waiting to be run; with neither, the name counts as
// missing. The name is kept as registered, while the map key has any ".png" removed.
struct BundleEntry {
    ImageRef image;
    std::string name;
    std::function<ImageRef()> draw;
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
// named() keeps a reference to an entry while its draw function runs; a std::map leaves such
// references valid when other names are inserted.
std::map<std::string, BundleEntry>& bundle() {
    static std::map<std::string, BundleEntry> images;
    return images;
}

// "logo.png" and "logo" share the key "logo". The suffix is matched by case, so "logo.PNG" stays
// whole, and a name that is just ".png" is kept rather than becoming empty.
std::string bundleKey(const std::string& name) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) return name.substr(0, name.size() - 4);
    return name;
}

bool decodePng(const fnd::Bytes& bytes, int& w, int& h, std::vector<std::uint8_t>& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng's simplified API refuses an image struct that is not zeroed and stamped with this
    // version.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    if (!acceptableSize(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    // Must come before PNG_IMAGE_SIZE, which works out the buffer from the format: four bytes a
    // pixel here, so 10 by 5 takes 200. libpng converts palette, grey and 16-bit files to this
    // layout.
    image.format = PNG_FORMAT_RGBA;
    out.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    w = static_cast<int>(image.width);
    h = static_cast<int>(image.height);
    return true;
}

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the
// decoder, which then fails. Nothing with a destructor lives in the frame that calls setjmp.
struct JpegError {
    // Must stay the first member: libjpeg hands back a pointer to mgr, and jpegErrorExit casts it
    // to the whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Replaces the default output_message, which prints to stderr.
void jpegSilence(j_common_ptr) {}

// The picture's data ran out while rows were still to come (libjpeg reports an end of file only
// as a warning and makes the missing rows up): the bytes are truncated and are no image, so a
// torn download is fetched again. A missing end marker alone loses nothing and is taken.
void jpegWarning(j_common_ptr cinfo, int level) {
    // Warnings arrive with level -1 and trace messages with 0 or more. Other warnings return, and
    // decoding goes on.
    if (level < 0 && cinfo->err->msg_code == JWRN_HIT_MARKER) jpegErrorExit(cinfo);
}

// Carries input and results by pointer, so that the vector lives in the caller's frame, out of the
// way of the longjmp.
struct JpegJob {
    const fnd::Bytes* bytes;
    std::vector<std::uint8_t>* out;
    int width = 0, height = 0;
};

bool decodeJpegInto(JpegJob* job) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.output_message = jpegSilence;
    err.mgr.emit_message = jpegWarning;
    // Returns 0 when first called; a fatal libjpeg error in a later call comes back here with 1,
    // and the decoder is released.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, job->bytes->data(), static_cast<unsigned long>(job->bytes->size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
        !acceptableSize(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Set after jpeg_read_header(), which fills in the defaults, and before
    // jpeg_start_decompress(), which acts on it. JPEG has no alpha, so libjpeg-turbo fills that
    // byte with 255.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    job->width = static_cast<int>(cinfo.output_width);
    job->height = static_cast<int>(cinfo.output_height);
    job->out->assign(static_cast<std::size_t>(job->width) * job->height * 4, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each row is decoded straight into its place: at width 100, row 3 starts at byte 1200.
        JSAMPROW row = job->out->data() + static_cast<std::size_t>(cinfo.output_scanline) * job->width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

// A scale that is zero, negative or not a number becomes 1, so size() never divides by zero.
Image::Image(int pixelWidth, int pixelHeight, double scale, std::vector<std::uint8_t> rgba)
    : pixelWidth_(pixelWidth), pixelHeight_(pixelHeight), scale_(scale > 0 ? scale : 1), rgba_(std::move(rgba)) {}

ImageRef Image::imageWithData(const fnd::Bytes& bytes, double scale) {
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G'};
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 4) == 0) {
        if (!decodePng(bytes, w, h, pixels)) return nullptr;
    } else if (bytes.size() >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        JpegJob job{&bytes, &pixels};
        if (!decodeJpegInto(&job)) return nullptr;
        w = job.width;
        h = job.height;
    } else {
        return nullptr;
    }
    return std::make_shared<Image>(w, h, scale, std::move(pixels));
}

// Looks the name up and, on the first request, runs a waiting draw function. Later calls return
// the same shared image.
ImageRef Image::named(const std::string& name) {
    auto it = bundle().find(bundleKey(name));
    if (it != bundle().end()) {
        BundleEntry& entry = it->second;
        if (!entry.image && entry.draw) {
            // Drawn once; a drawing that fails leaves the name without an image.
            auto draw = std::move(entry.draw);
            // Cleared before the call, so a draw function that asks for its own name gets no image
            // instead of calling itself without end.
            entry.draw = nullptr;
            if (ImageRef drawn = draw()) {
                // The name is set on a copy, so the object the draw function returned stays
                // unnamed.
                entry.image = std::make_shared<Image>(*drawn);
                entry.image->name_ = entry.name;
            }
        }
        if (entry.image) return entry.image;
    }
    // A missing picture shows as nothing where it is used; saying so once per name is enough.
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> guard(mutex);
    // Keyed without ".png", so both spellings of a name are logged once between them.
    // resetBundle() does not clear this set.
    if (!name.empty() && reported.insert(bundleKey(name)).second) fnd::log("Image: no bundle image named \"" + name + "\"");
    return nullptr;
}

// A null image removes the name. Images already handed out live on through their shared pointers.
void Image::registerNamed(const std::string& name, ImageRef image) {
    if (!image) {
        bundle().erase(bundleKey(name));
        return;
    }
    auto named = std::make_shared<Image>(*image);
    named->name_ = name;
    bundle()[bundleKey(name)] = BundleEntry{named, name, nullptr};
}

void Image::registerNamed(const std::string& name, std::function<ImageRef()> draw) {
    bundle()[bundleKey(name)] = BundleEntry{nullptr, name, std::move(draw)};
}

// The image has a size but an empty pixel buffer. Fractions are cut off: 10.7 by 5 gives 10 by 5.
void Image::registerNamed(const std::string& name, Size size) {
    auto image = std::make_shared<Image>(static_cast<int>(size.width), static_cast<int>(size.height), 1,
                                         std::vector<std::uint8_t>());
    registerNamed(name, image);
}

void Image::resetBundle() { bundle().clear(); }

ImageRef Image::imageWithSize(Size size, const ColorRef& fill, double scale) {
    // Fractions of a pixel are cut off: a width of 10.3 at scale 2 gives 20 pixels, which size()
    // then reports as 10 points. A side that comes to zero yields no image.
    int w = static_cast<int>(size.width * scale), h = static_cast<int>(size.height * scale);
    if (!acceptableSize(w, h)) return nullptr;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4, 0);
    if (fill) {
        // Clamps to 0 to 1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
        auto channel = [](double v) { return static_cast<std::uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255 + 0.5); };
        std::uint8_t px[4] = {channel(fill->red), channel(fill->green), channel(fill->blue), channel(fill->alpha)};
        for (std::size_t i = 0; i < pixels.size(); i += 4) std::memcpy(&pixels[i], px, 4);
    }
    return std::make_shared<Image>(w, h, scale, std::move(pixels));
}

ImageRef Image::imageWithRenderingMode(ImageRenderingMode mode) const {
    auto copy = std::make_shared<Image>(*this);
    copy->renderingMode_ = mode;
    return copy;
}

ImageRef Image::resizableImageWithCapInsets(EdgeInsets insets) const {
    auto copy = std::make_shared<Image>(*this);
    copy->capInsets_ = insets;
    return copy;
}

fnd::Bytes Image::pngRepresentation() const {
    if (!acceptableSize(pixelWidth_, pixelHeight_)) return {};
    std::vector<std::uint8_t> transparent;
    const std::vector<std::uint8_t>* pixels = &rgba_;
    // Placeholders have no pixels, so a clear buffer of the full size stands in; the encoder reads
    // width times height times 4 bytes whatever rgba_ holds.
    if (rgba_.size() != static_cast<std::size_t>(pixelWidth_) * pixelHeight_ * 4) {
        transparent.assign(static_cast<std::size_t>(pixelWidth_) * pixelHeight_ * 4, 0);
        pixels = &transparent;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixelWidth_);
    image.height = static_cast<png_uint_32>(pixelHeight_);
    image.format = PNG_FORMAT_RGBA;
    image.flags = PNG_IMAGE_FLAG_FAST;
    // One pass into room for the largest result: asking for the size first would compress twice.
    fnd::Bytes out(PNG_IMAGE_PNG_SIZE_MAX(image));
    // Goes in as the room available and comes back as the bytes written, to which out is then cut.
    png_alloc_size_t size = out.size();
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels->data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

std::string Image::description() const {
    char buf[64];
    // The leading space separates the size from what precedes it, named or not: "<Image logo
    // 20x10>" or "<Image 20x10>". The size is in points.
    std::snprintf(buf, sizeof buf, " %gx%g", size().width, size().height);
    return "<Image" + (name_.empty() ? std::string() : " " + name_) + buf + ">";
}

}  // namespace ui

/*
 * Draws a synthetic product shot into an RGB buffer and compresses it to JPEG, decodes JPEG or PNG
 * bytes to RGBA pixels, and encodes such pixels as PNG. The JPEG half runs libjpeg's scanline loop
 * in two helpers with one error scheme: a longjmp back into the helper, which destroys the codec
 * object and returns false. The PNG half uses libpng's simplified png_image interface, where
 * failures come back as return values. Pixels are tightly packed rows from the top down, and
 * nothing is kept between calls.
 */
#include "bench/support/BareCodecs.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace bench {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back out.
// Nothing with a destructor lives in the frames that call setjmp.
struct JpegError {
    // Must stay the first member: libjpeg hands back only a pointer to it, and jpegErrorExit casts
    // that pointer to the whole struct to reach jump.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpegSilence(j_common_ptr) {}

bool compress(const std::vector<std::uint8_t>& rgb, int width, int height, int quality, unsigned char** buffer,
              unsigned long* size) {
    jpeg_compress_struct info{};
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegSilence;
    // Armed before the codec object is created, since creating it can already fail. The zeroed
    // info makes the destroy call harmless even then.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // With *buffer null, libjpeg allocates the output with malloc and grows it as needed; the
    // caller frees it.
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + static_cast<std::size_t>(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

bool decompress(const std::string& bytes, Rgba& out) {
    jpeg_decompress_struct info{};
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegSilence;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Set after the header is read, because reading it resets the output color space to a default.
    // Alpha comes out as 255.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.pixels.data() + static_cast<std::size_t>(info.output_scanline) * out.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

std::string photoJpeg(int width, int height, std::uint32_t seed, int quality) {
    std::mt19937 noise(seed);
    const int hue = static_cast<int>(seed * 47 % 256);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    // For 400 x 600 the device spans x 100 to 299 and y 60 to 539, and its screen x 108 to 291 and
    // y 76 to 515.
    const int left = width / 4, right = width * 3 / 4, top = height / 10, bottom = height * 9 / 10;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int r, g, b;
            if (x >= left && x < right && y >= top && y < bottom) {
                const bool screen = x >= left + 8 && x < right - 8 && y >= top + 16 && y < bottom - 24;
                if (screen) {
                    // Red wraps from 255 to 0 across the screen, which makes a hard edge: with hue
                    // 47 it falls between x 208 and 209.
                    r = (hue + x) % 256;
                    g = (y * 255) / height;
                    b = 255 - (hue + y) % 256;
                } else {
                    r = g = b = 40 + (x - left) * 30 / (right - left);   // the shaded case
                }
            } else {
                const int shade = 235 - (y * 20) / height;   // the backdrop
                r = shade;
                g = shade;
                b = shade + 5;
            }
            // One draw per pixel, from -4 to 4, goes to all three channels, so the noise changes
            // brightness and not tint. Draws follow row order, so reordering the loops would
            // change the bytes a seed gives.
            const int n = static_cast<int>(noise() % 9) - 4;
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<std::uint8_t>(std::clamp(r + n, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(g + n, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(b + n, 0, 255));
        }
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::string out;
    if (compress(rgb, width, height, quality, &buffer, &size)) out.assign(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

bool decodeJpeg(const std::string& bytes, Rgba& out) { return decompress(bytes, out); }

bool decodePng(const std::string& bytes, Rgba& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    // The begin call wrote the file's own format here. Overwriting it asks for RGBA, and
    // PNG_IMAGE_SIZE below depends on it.
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

std::string encodePng(const Rgba& rgba) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(rgba.width);
    image.height = static_cast<png_uint_32>(rgba.height);
    image.format = PNG_FORMAT_RGBA;
    image.flags = PNG_IMAGE_FLAG_FAST;
    // One pass into a buffer of the largest size the encoder can give.
    std::string out(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
    // Holds the capacity going in and the number of bytes written coming out.
    png_alloc_size_t size = out.size();
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.pixels.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

}  // namespace bench

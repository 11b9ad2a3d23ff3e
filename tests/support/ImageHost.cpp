/*
 * Makes one-colour pictures in memory, encodes them with libpng or libjpeg and serves the bytes by
 * path. Both encoders take the same tightly packed RGB rows and give "" for a width or height
 * below one before they call the library. addImage() registers the encoded bytes as the GET answer
 * and returns the same bytes, so a test can compare them with what a client received.
 */
#include "tests/support/ImageHost.h"

#include <png.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace testsupport {

namespace {

// Three bytes per pixel with no padding between rows. The sizes are widened before multiplying, so
// the product is not computed in int.
std::vector<unsigned char> solidRgb(int width, int height, std::uint32_t rgb) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        // The cast keeps the low eight bits: 0x3366CC >> 8 is 0x3366, which leaves 0x66 for green.
        pixels[i] = static_cast<unsigned char>(rgb >> 16);
        pixels[i + 1] = static_cast<unsigned char>(rgb >> 8);
        pixels[i + 2] = static_cast<unsigned char>(rgb);
    }
    return pixels;
}

// libjpeg reports fatal errors through error_exit, which must not return; jump back out of the
// library instead of letting it exit the process.
struct JpegError {
    // Must stay the first member: jpegErrorExit() casts the library's pointer to it back to the
    // whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // Written by the library; kept here, not in locals, so they survive the jump.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

void jpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

}  // namespace

std::string ImageHost::png(int width, int height, std::uint32_t rgb) {
    if (width <= 0 || height <= 0) return {};
    std::vector<unsigned char> pixels = solidRgb(width, height, rgb);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no memory given, this call only works out the size needed; the row stride of 0 lets
    // libpng derive it from the width.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
    // The second call sets `size` to the bytes really written.
    out.resize(size);
    return out;
}

std::string ImageHost::jpeg(int width, int height, std::uint32_t rgb) {
    if (width <= 0 || height <= 0) return {};
    std::vector<unsigned char> pixels = solidRgb(width, height, rgb);
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    // setjmp returns 0 at first and 1 after a jump from jpegErrorExit(). `pixels` is built before
    // it, so the jump skips no destructor.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(error.buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &error.buffer, &error.size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines moves next_scanline on, which ends the loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = pixels.data() + static_cast<std::size_t>(info.next_scanline) * static_cast<std::size_t>(width) * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Copied before the free below; jpeg_mem_dest leaves its buffer for the caller to release.
    std::string out(reinterpret_cast<const char*>(error.buffer), error.size);
    jpeg_destroy_compress(&info);
    std::free(error.buffer);
    return out;
}

std::string ImageHost::addImage(const std::string& path, Format format, int width, int height, std::uint32_t rgb) {
    std::string bytes = format == Format::Png ? png(width, height, rgb) : jpeg(width, height, rgb);
    reply("GET", path, Reply::bytes(bytes, format == Format::Png ? "image/png" : "image/jpeg"));
    return bytes;
}

}  // namespace testsupport

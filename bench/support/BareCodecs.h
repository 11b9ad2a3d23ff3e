// The image pieces of the benchmarks, written straight on libjpeg and libpng: photo-like JPEG
// product shots for the image host, and the floor's decode and PNG encode (RGBA, 8 bits, the fast
// compression level, as our images use).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// A width x height product shot: a light backdrop, a shaded device with a screen gradient, and
// sensor noise, so it compresses like a photo. The same seed gives the same bytes.
std::string photoJpeg(int width, int height, std::uint32_t seed, int quality = 85);

struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Decoders; false for bytes they cannot read.
bool decodeJpeg(const std::string& bytes, Rgba& out);
bool decodePng(const std::string& bytes, Rgba& out);
// PNG bytes of the pixels; empty on failure.
std::string encodePng(const Rgba& image);

}  // namespace bench

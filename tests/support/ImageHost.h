// An image host: serves generated PNG and JPEG images by path, for the image downloads, the
// image cache and the download queue. maxInFlight() (from LoopbackServer) shows how many image
// requests a client had open at once.
#pragma once

#include "tests/support/LoopbackServer.h"

#include <cstdint>
#include <string>

namespace testsupport {

class ImageHost : public LoopbackServer {
public:
    enum class Format { Png, Jpeg };

    using LoopbackServer::LoopbackServer;

    // Serves a `width` x `height` image of one colour (0xRRGGBB) at `path` (GET), with the
    // format's content type; returns the bytes served.
    std::string addImage(const std::string& path, Format format, int width, int height,
                         std::uint32_t rgb = 0x3366CC);

    // Encoders; "" when the library refuses the parameters.
    static std::string png(int width, int height, std::uint32_t rgb);
    static std::string jpeg(int width, int height, std::uint32_t rgb);
};

}  // namespace testsupport

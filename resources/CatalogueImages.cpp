// The bundle image of the rating views: the five grey stars that the rating bars draw and mask
// their fill with.
#include "platform/ui/Image.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Five grey five-pointed stars side by side, transparent around them, at twice the point size.
ui::ImageRef fiveGreyStars() {
    constexpr int kScale = 2, kWidth = 81 * kScale, kHeight = 15 * kScale, kStars = 5;
    constexpr double kPi = 3.14159265358979323846;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
    const double cell = static_cast<double>(kWidth) / kStars;
    const double outer = kHeight / 2.0, inner = outer * 0.4;
    for (int star = 0; star < kStars; ++star) {
        const double cx = cell * (star + 0.5), cy = kHeight / 2.0;
        double xs[10], ys[10];
        for (int k = 0; k < 10; ++k) {
            const double radius = k % 2 == 0 ? outer : inner;
            const double angle = -kPi / 2 + k * kPi / 5;
            xs[k] = cx + radius * std::cos(angle);
            ys[k] = cy + radius * std::sin(angle);
        }
        for (int y = 0; y < kHeight; ++y)
            for (int x = static_cast<int>(cx - outer); x <= static_cast<int>(cx + outer); ++x) {
                if (x < 0 || x >= kWidth) continue;
                // Even-odd test of the pixel's centre against the star's outline.
                const double px = x + 0.5, py = y + 0.5;
                bool inside = false;
                for (int i = 0, j = 9; i < 10; j = i++)
                    if ((ys[i] > py) != (ys[j] > py) && px < (xs[j] - xs[i]) * (py - ys[i]) / (ys[j] - ys[i]) + xs[i])
                        inside = !inside;
                if (!inside) continue;
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
                p[0] = p[1] = p[2] = 0xC8;
                p[3] = 0xFF;
            }
    }
    return std::make_shared<ui::Image>(kWidth, kHeight, kScale, std::move(rgba));
}

struct CatalogueImages {
    CatalogueImages() {
        ui::Image::registerNamed("5starsgray", fiveGreyStars);
    }
};

const CatalogueImages registered;

}  // namespace

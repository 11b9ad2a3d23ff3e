/*
 * Turns drawn pictures into test verdicts: single pixels and colours can be checked directly, and
 * a whole picture is compared pixel by pixel with a PNG stored in the test data folder. The
 * whole-screen check runs the view passes, draws the screen, gathers the rectangles of visible web
 * views and hands all of it to the picture comparison. Points are used at the edges and pixels
 * inside, with the picture's scale converting between them. A comparison that fails leaves a fresh
 * PNG next to the stored one.
 */
#include "tests/support/Pixels.h"

#include "platform/render/Painter.h"
#include "platform/ui/WebView.h"

#include "platform/foundation/Files.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace testsupport {

Rgba pixelAt(const ui::Image& picture, double x, double y) {
    // Floor rather than a plain cast, because a cast rounds toward zero: at scale 2, x = -0.2
    // gives -0.4, which would become pixel 0 instead of -1 and escape the bounds check.
    const long px = static_cast<long>(std::floor(x * picture.scale())), py = static_cast<long>(std::floor(y * picture.scale()));
    if (px < 0 || py < 0 || px >= picture.pixelWidth() || py >= picture.pixelHeight()) return {};
    // Rows are stored one after another with four bytes per pixel: in a picture 640 pixels wide,
    // pixel (3, 2) starts at (2 * 640 + 3) * 4 = 5132.
    const std::size_t i = (static_cast<std::size_t>(py) * picture.pixelWidth() + px) * 4;
    const auto& p = picture.rgba();
    if (i + 3 >= p.size()) return {};
    return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}

::testing::AssertionResult colorNear(const Rgba& a, const Rgba& e, int tolerance) {
    if (std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance && std::abs(a.b - e.b) <= tolerance &&
        std::abs(a.a - e.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rgba(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a
                                         << ") is not within " << tolerance << " of rgba(" << e.r << ", " << e.g
                                         << ", " << e.b << ", " << e.a << ")";
}

// Takes the channels from the top byte down: 0xFF8000 gives 255, 128, 0. Bits above the low 24 are
// masked away.
Rgba rgb(unsigned hex, int alpha) {
    return {static_cast<int>((hex >> 16) & 0xFF), static_cast<int>((hex >> 8) & 0xFF), static_cast<int>(hex & 0xFF), alpha};
}

::testing::AssertionResult matchesKeptPicture(const ui::Image& picture, const std::string& name,
                                              const std::vector<ui::Rect>& leftOut, int tolerance, double maxDifferent) {
    const std::string folder = MYORVANE_TEST_DATA;
    const std::string kept = fnd::files::join(folder, name + ".png");
    const std::string fresh = fnd::files::join(folder, name + ".new.png");
    auto writeFresh = [&] {
        const fnd::Bytes png = picture.pngRepresentation();
        (void)fnd::files::writeAtomically(fresh, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    };
    fnd::Bytes bytes;
    // Stays null when the file cannot be read and also when its bytes give no image, so both cases
    // end in the same failure below.
    ui::ImageRef expected;
    if (fnd::files::read(kept, bytes)) expected = ui::Image::imageWithData(bytes, picture.scale());
    if (!expected) {
        writeFresh();
        return ::testing::AssertionFailure() << "no kept picture " << kept << "; the picture drawn now is in " << fresh
                                             << " (look at it, and rename it to keep it)";
    }
    // The loop below uses one index for both buffers, so the sizes have to agree before any pixel
    // is read.
    if (expected->pixelWidth() != picture.pixelWidth() || expected->pixelHeight() != picture.pixelHeight()) {
        writeFresh();
        return ::testing::AssertionFailure() << kept << " is " << expected->pixelWidth() << "x" << expected->pixelHeight()
                                             << " pixels, the picture drawn now " << picture.pixelWidth() << "x"
                                             << picture.pixelHeight() << "; it is in " << fresh;
    }
    const double s = picture.scale();
    // Tests the pixel's centre in points: at scale 2, pixel x = 1 is checked at 0.75.
    auto isLeftOut = [&](long x, long y) {
        for (const auto& r : leftOut)
            if (r.contains({(x + 0.5) / s, (y + 0.5) / s})) return true;
        return false;
    };
    long different = 0, compared = 0;
    const auto& a = picture.rgba();
    const auto& e = expected->rgba();
    for (long y = 0; y < picture.pixelHeight(); ++y)
        for (long x = 0; x < picture.pixelWidth(); ++x) {
            if (isLeftOut(x, y)) continue;
            ++compared;
            const std::size_t i = (static_cast<std::size_t>(y) * picture.pixelWidth() + x) * 4;
            // Stops at the first channel out of tolerance, so a pixel counts once however many
            // channels differ.
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(a[i + c]) - int(e[i + c])) > tolerance) {
                    ++different;
                    break;
                }
        }
    // The share is taken of the compared pixels, not of the whole picture: with 0.01 and 1000
    // compared, 10 may differ and 11 fail. A picture left out entirely passes.
    if (compared == 0 || static_cast<double>(different) <= maxDifferent * static_cast<double>(compared))
        return ::testing::AssertionSuccess();
    writeFresh();
    std::ostringstream m;
    m << different << " of " << compared << " pixels differ from " << kept << " by more than " << tolerance
      << " (at most " << maxDifferent * 100 << "% may); the picture drawn now is in " << fresh;
    return ::testing::AssertionFailure() << m.str();
}

std::vector<ui::Rect> webViewAreas(const ui::View& root) {
    std::vector<ui::Rect> out;
    // A hidden view ends the walk here, so web views below it add no area.
    if (root.isHidden()) return out;
    if (dynamic_cast<const ui::WebView*>(&root)) out.push_back(root.convertRectToView(root.bounds(), nullptr));
    for (const auto& sub : root.subviews()) {
        auto more = webViewAreas(*sub);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

::testing::AssertionResult screenMatchesKeptPicture(const ui::View& root, const std::string& name) {
    // The passes come before both the drawing and the collecting of areas, so the rectangles left
    // out match the layout that was drawn.
    ui::View::runPasses();
    auto picture = render::drawScreen(2);
    if (!picture) return ::testing::AssertionFailure() << "no picture of the screen";
    return matchesKeptPicture(*picture, name, webViewAreas(root));
}

}  // namespace testsupport

// The bundle images of the product page's content cards and the screens they open: the text
// cards' icons, the review bars (empty to five segments), the compatible-device mark, and the play
// and recommend marks.
#include "resources/BundleArt.h"

#include <cmath>
#include <vector>

namespace {

using namespace bundleart;

constexpr double kPi = 3.14159265358979323846;

std::vector<Pt> starCorners(double cx, double cy, double outer, double inner) {
    std::vector<Pt> corners;
    for (int k = 0; k < 10; ++k) {
        const double radius = k % 2 == 0 ? outer : inner, angle = -kPi / 2 + k * kPi / 5;
        corners.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
    }
    return corners;
}

enum class CardIcon { Overview, Features, Techspecs, Reviews };

// The text cards' icons: dark grey marks in a 32-point square.
ui::ImageRef cardIcon(CardIcon kind) {
    Canvas canvas(32, 32);
    Path mark;
    switch (kind) {
        case CardIcon::Overview:  // a phone
            mark.roundedRectOutline(10.5, 4.5, 11, 23, 2.5, 2).circle(16, 24, 1.3);
            break;
        case CardIcon::Features:  // a star
            mark.polygon(starCorners(16, 17, 12, 5));
            break;
        case CardIcon::Techspecs:  // a gear
            mark.ring(16, 16, 8.5, 3.5);
            for (int tooth = 0; tooth < 8; ++tooth) {
                const double a = tooth * kPi / 4, c = std::cos(a), s = std::sin(a);
                mark.stroke({{16 + 8 * c, 16 + 8 * s}, {16 + 11.5 * c, 16 + 11.5 * s}}, 3.6);
            }
            break;
        case CardIcon::Reviews:  // a speech bubble holding a star
            mark.roundedRect(4, 5, 24, 17, 4).polygon({{9, 21}, {15, 21}, {8, 28}});
            break;
    }
    canvas.fill(mark, kDarkGrey);
    if (kind == CardIcon::Reviews) {
        Path star;
        star.polygon(starCorners(16, 13.8, 5.5, 2.3));
        canvas.fill(star, kWhite);
    }
    return canvas.image();
}

// Five segments of a review bar, the first `filled` of them red.
ui::ImageRef reviewBar(int filled) {
    Canvas canvas(125, 25);
    for (int i = 0; i < 5; ++i) {
        Path segment;
        segment.roundedRect(i * 25 + 1, 8, 23, 9, 2);
        canvas.fill(segment, i < filled ? kRed : kLightGrey);
    }
    return canvas.image();
}

ui::ImageRef playMark() {
    Canvas canvas(44, 44);
    Path disc;
    disc.circle(22, 22, 20);
    canvas.fill(disc, withAlpha({0, 0, 0, 1}, 0.45));
    Path mark;
    mark.ring(22, 22, 20, 18).polygon({{17, 13}, {32, 22}, {17, 31}});
    canvas.fill(mark, kWhite);
    return canvas.image();
}

// A raised thumb.
ui::ImageRef recommendMark() {
    Canvas canvas(24, 24);
    Path thumb;
    thumb.rect(3, 10, 4, 11);
    thumb.roundedRect(8.5, 10, 12.5, 11, 2.5);
    thumb.polygon({{8.5, 11}, {12, 3}, {14.5, 3.8}, {14, 11}});
    canvas.fill(thumb, kGreen);
    return canvas.image();
}

struct CatalogueCardImages {
    CatalogueCardImages() {
        registerDrawn({"Product-Icon-Overview-32"}, [] { return cardIcon(CardIcon::Overview); });
        registerDrawn({"Product-Icon-Features-32"}, [] { return cardIcon(CardIcon::Features); });
        registerDrawn({"Product-Icon-Techspecs-32"}, [] { return cardIcon(CardIcon::Techspecs); });
        registerDrawn({"Product-Icon-Reviews-32"}, [] { return cardIcon(CardIcon::Reviews); });
        registerDrawn({"Product-Icon-32-Compatible.png"}, [] { return tickOnDisc(32, kGreen); });
        const char* bars[] = {"Product-Reviews-Bar-25-Zero", "Product-Reviews-Bar-25-One",
                              "Product-Reviews-Bar-25-Two",  "Product-Reviews-Bar-25-Three",
                              "Product-Reviews-Bar-25-Four", "Product-Reviews-Bar-25-Five"};
        for (int filled = 0; filled <= 5; ++filled) registerDrawn({bars[filled]}, [filled] { return reviewBar(filled); });
        registerDrawn({"Product-Icon-Play-44"}, playMark);
        registerDrawn({"Product-Icon-Recommend-24"}, recommendMark);
    }
};

const CatalogueCardImages registered;

}  // namespace

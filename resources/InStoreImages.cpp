// The bundle's in-store pictures: the loading overlay and its spinner frame, the explore carousel's
// edge shades, the banner's loading picture, the product bar's shadow lines, the store-map card's
// picture, the floor buttons' backgrounds and the promotion's clock.
#include "resources/BundleArt.h"

#include <cmath>
#include <vector>

namespace {

using namespace bundleart;

constexpr double kPi = 3.14159265358979323846;

// Three quarters of a ring with round ends; the overlay turns it.
ui::ImageRef loaderFrame() {
    Canvas canvas(30, 30);
    std::vector<Pt> arc;
    for (int i = 0; i <= 48; ++i) {
        const double a = -kPi / 2 + 1.5 * kPi * i / 48;
        arc.push_back({15 + 11 * std::cos(a), 15 + 11 * std::sin(a)});
    }
    Path path;
    path.stroke(arc, 3.2);
    canvas.fill(path, kRed);
    return canvas.image();
}

// A smooth gradient: one pixel a point is enough, and it is drawn at each loading overlay.
ui::ImageRef overlay() {
    Canvas canvas(320, 520, 1);
    canvas.fillAll({{0, 0}, {0, 520}, {{0, withAlpha(kWhite, 0.7)}, {1, withAlpha(kWhite, 0.92)}}});
    return canvas.image();
}

// White at the carousel's edge, fading towards its middle.
ui::ImageRef shade(bool left) {
    Canvas canvas(24, 160);
    const Pt edge{left ? 0.0 : 24.0, 0}, inner{left ? 24.0 : 0.0, 0};
    canvas.fillAll({edge, inner, {{0, kWhite}, {1, withAlpha(kWhite, 0)}}});
    return canvas.image();
}

ui::ImageRef loadingPicture() {
    Canvas canvas(320, 325);
    canvas.fillAll({{0, 0}, {0, 325}, {{0, {0.96, 0.96, 0.96, 1}}, {1, {0.91, 0.91, 0.91, 1}}}});
    Path frame;
    frame.roundedRectOutline(120, 122, 80, 64, 6, 3);
    frame.circle(140, 143, 7);
    frame.polygon({{126, 180}, {150, 152}, {165, 168}, {176, 158}, {194, 180}});
    canvas.fill(frame, {0.78, 0.78, 0.78, 1});
    return canvas.image();
}

ui::ImageRef line(Rgba colour) {
    Canvas canvas(320, 1);
    Path all;
    all.rect(0, 0, 320, 1);
    canvas.fill(all, colour);
    return canvas.image();
}

// A store's floor plan from above: the zones around the entrance, with a pin where the customer is.
ui::ImageRef storeMap() {
    Canvas canvas(580, 228);
    canvas.fillAll({{0, 0}, {0, 228}, {{0, {0.97, 0.97, 0.96, 1}}, {1, {0.93, 0.93, 0.92, 1}}}});
    Path walls;
    walls.roundedRectOutline(20, 18, 540, 192, 10, 4);
    canvas.fill(walls, {0.62, 0.62, 0.62, 1});
    struct Zone {
        double x, y, w, h;
        Rgba colour;
    };
    const Zone zones[] = {{40, 38, 150, 70, {0.98, 0.80, 0.80, 1}}, {210, 38, 160, 70, {0.80, 0.88, 0.97, 1}},
                          {390, 38, 150, 70, {0.82, 0.93, 0.82, 1}}, {40, 128, 190, 62, {0.99, 0.92, 0.75, 1}},
                          {350, 128, 190, 62, {0.90, 0.85, 0.96, 1}}};
    for (const Zone& zone : zones) {
        Path block;
        block.roundedRect(zone.x, zone.y, zone.w, zone.h, 6);
        canvas.fill(block, zone.colour);
    }
    Path door;
    door.rect(260, 204, 60, 8);
    canvas.fill(door, kWhite);
    Path pin;
    pin.circle(290, 150, 11).polygon({{281, 156}, {299, 156}, {290, 174}});
    canvas.fill(pin, kRed);
    Path dot;
    dot.circle(290, 150, 4.5);
    canvas.fill(dot, kWhite);
    return canvas.image();
}

// A floor button's background: red when its floor shows, white with a grey edge otherwise.
ui::ImageRef floorButton(bool selected) {
    Canvas canvas(100, 36);
    Path box;
    if (selected) {
        box.roundedRect(0, 0, 100, 36, 5);
        canvas.fill(box, kRed);
    } else {
        box.roundedRect(0.5, 0.5, 99, 35, 5);
        canvas.fill(box, kWhite);
        Path edge;
        edge.roundedRectOutline(0.5, 0.5, 99, 35, 5, 1);
        canvas.fill(edge, kLightGrey);
    }
    return canvas.image();
}

ui::ImageRef clock() {
    Canvas canvas(16, 16);
    Path face;
    face.ring(8, 8, 7, 5.6);
    face.stroke({{8, 4.2}, {8, 8}, {10.8, 9.6}}, 1.4);
    canvas.fill(face, kWhite);
    return canvas.image();
}

struct InStoreImages {
    InStoreImages() {
        registerDrawn({"Loader_000"}, loaderFrame);
        registerDrawn({"Overlay-Gradient-Explore-Video-Light-520"}, overlay);
        registerDrawn({"Explore-Carousel-Shade-Left"}, [] { return shade(true); });
        registerDrawn({"Explore-Carousel-Shade-Right"}, [] { return shade(false); });
        registerDrawn({"trivo_loading_asset"}, loadingPicture);
        registerDrawn({"nav_red_line_1"}, [] { return line(kRed); });
        registerDrawn({"nav_gray_line_1"}, [] { return line(kLightGrey); });
        registerDrawn({"destination_home_sample"}, storeMap);
        registerDrawn({"map_button_1st_select", "map_button_2nd_select"}, [] { return floorButton(true); });
        registerDrawn({"map_button_1st_normal", "map_button_2nd_normal"}, [] { return floorButton(false); });
        registerDrawn({"Icon-Clock-White-16-Normal"}, clock);
    }
};

const InStoreImages registered;

}  // namespace

// The bundle's bar icons: the arrows of the bars and of the accordion rows, the close cross, the
// cart, the in-store tabs and the search field's magnifier and sort marks.
#include "resources/BundleArt.h"

namespace {

using namespace bundleart;

// Back is the arrow that points left.
enum class Heading { Up, Down, Back };

// A chevron of two strokes pointing where it heads, in a 16-point square.
ui::ImageRef chevron(Heading heading, Rgba colour) {
    // Smaller y is higher on the canvas: Up has its tip at y 5.5 and its ends at y 11.
    Canvas canvas(16, 16);
    Path path;
    switch (heading) {
        case Heading::Up: path.stroke({{3, 11}, {8, 5.5}, {13, 11}}, 2); break;
        // Down is Up mirrored about the middle line y = 8: 11 becomes 5 and 5.5 becomes 10.5.
        // Change both together to keep them a pair.
        case Heading::Down: path.stroke({{3, 5}, {8, 10.5}, {13, 5}}, 2); break;
        case Heading::Back: path.stroke({{10.5, 2.5}, {5, 8}, {10.5, 13.5}}, 2); break;
    }
    canvas.fill(path, colour);
    return canvas.image();
}

// Takes no arguments, so it can be registered directly, while the drawings with parameters need a
// lambda around them. The strokes run from 6 to 18, which leaves 6 points free on each side of the
// 24.
ui::ImageRef closeCross() {
    Canvas canvas(24, 24);
    Path path;
    path.stroke({{6, 6}, {18, 18}}, 2.2).stroke({{18, 6}, {6, 18}}, 2.2);
    canvas.fill(path, kGrey);
    return canvas.image();
}

// A shopping cart in a 23-point square; a full one has its basket filled.
ui::ImageRef cart(Rgba colour, bool full) {
    // The first stroke is the handle, the slanted post and the bottom rail. The second is the
    // basket, left open on its left side, where the post closes it. The two circles are the
    // wheels.
    Canvas canvas(23, 23);
    Path frame;
    frame.stroke({{1.5, 4}, {4.5, 4}, {7, 15}, {18.5, 15}}, 1.6);
    frame.stroke({{5.5, 7}, {20.5, 7}, {18.8, 12.5}, {6.7, 12.5}}, 1.6);
    frame.circle(8.5, 18.5, 1.8).circle(17, 18.5, 1.8);
    canvas.fill(frame, colour);
    if (full) {
        Path basket;
        // The same four corners as the basket's stroke above; moving one set without the other
        // would let the filling slip out of its outline.
        basket.polygon({{5.5, 7}, {20.5, 7}, {18.8, 12.5}, {6.7, 12.5}});
        canvas.fill(basket, colour);
    }
    return canvas.image();
}

// The in-store tabs' icons, drawn in their own colours in the middle of their square.
ui::ImageRef homeTab(Rgba colour) {
    // The house is symmetric about x = 19.5, the middle of the 39 points. The polygon's notch from
    // x 17 to 22, below y 22.5, is the doorway.
    Canvas canvas(39, 39);
    Path house;
    house.stroke({{9, 19}, {19.5, 9.5}, {30, 19}}, 2.2);
    house.polygon({{12, 18}, {19.5, 11.5}, {27, 18}, {27, 29}, {22, 29}, {22, 22.5}, {17, 22.5}, {17, 29}, {12, 29}});
    canvas.fill(house, colour);
    return canvas.image();
}

ui::ImageRef exploreTab(Rgba colour) {
    // The ring is 1.8 points thick (12 less 10.2). The needle's corners lie opposite each other
    // through the centre (22, 22), for example (27.5, 16.5) and (16.5, 27.5).
    Canvas canvas(44, 44);
    Path compass;
    compass.ring(22, 22, 12, 10.2);
    compass.polygon({{27.5, 16.5}, {24, 24}, {16.5, 27.5}, {20, 20}});
    canvas.fill(compass, colour);
    return canvas.image();
}

// Drawn on a 44-unit grid and scaled by u, strokes included. At side 44 u is 1; at side 15 it is
// about 0.34, so the handle's width of 3.2 becomes about 1.1 points.
ui::ImageRef magnifier(double side, Rgba colour) {
    Canvas canvas(side, side);
    const double u = side / 44;
    Path glass;
    glass.ring(19.5 * u, 19.5 * u, 9.5 * u, 7.3 * u);
    glass.stroke({{26.5 * u, 26.5 * u}, {33 * u, 33 * u}}, 3.2 * u);
    canvas.fill(glass, colour);
    return canvas.image();
}

// The sort order's small triangle, 10 by 6 points.
ui::ImageRef sortMark(bool down) {
    // The upward mark is the downward one mirrored about y = 3, so switching the order does not
    // shift the triangle within its 10 by 6 points.
    Canvas canvas(10, 6);
    Path mark;
    if (down) mark.polygon({{1, 1}, {9, 1}, {5, 5.5}});
    else mark.polygon({{1, 5}, {9, 5}, {5, 0.5}});
    canvas.fill(mark, kDarkGrey);
    return canvas.image();
}

// Pairs names with drawing functions. The names are keys, so spelling, spaces and endings count:
// the tab icons carry ".png" and the others do not.
struct BarIcons {
    BarIcons() {
        registerDrawn({"Header-Icon-Arrow-Up-White-16-Normal"}, [] { return chevron(Heading::Up, kWhite); });
        registerDrawn({"Header-Icon-Arrow-Down-White-16-Normal"}, [] { return chevron(Heading::Down, kWhite); });
        registerDrawn({"Header-Icon-Arrow-Back-White-16-Normal"}, [] { return chevron(Heading::Back, kWhite); });
        registerDrawn({"Header-Icon-Arrow-Up-Grey-16-Normal"}, [] { return chevron(Heading::Up, kGrey); });
        registerDrawn({"Header-Icon-Arrow-Down-Grey-16-Normal"}, [] { return chevron(Heading::Down, kGrey); });
        registerDrawn({"Header-Icon-Close-Grey-24-Normal"}, closeCross);

        // The 46 and 29 in the names have no effect on the size; the three carts are drawn on the
        // same 23-point canvas and differ in colour and filling.
        registerDrawn({"Navigation-Icon-Cart-Full-Grey-46-Normal"}, [] { return cart(kGrey, true); });
        registerDrawn({"Navigation-Icon-Cart-Empty-Grey-29-Normal"}, [] { return cart(kGrey, false); });
        registerDrawn({"Navigation-Icon-Cart-Empty-29-Normal"}, [] { return cart(kWhite, false); });

        registerDrawn({"Navigation-Icon-Home-39-Inactive.png"}, [] { return homeTab(kGrey); });
        registerDrawn({"Navigation-Icon-Home-39-Active.png"}, [] { return homeTab(kRed); });
        registerDrawn({"Navigation-Icon-Explore-44-Inactive.png"}, [] { return exploreTab(kGrey); });
        registerDrawn({"Navigation-Icon-Explore-44-Active.png"}, [] { return exploreTab(kRed); });
        registerDrawn({"Navigation-Icon-Find-44-Inactive.png"}, [] { return magnifier(44, kGrey); });
        registerDrawn({"Navigation-Icon-Find-44-Active.png"}, [] { return magnifier(44, kRed); });

        // The same drawing as the Find tab, at 15 points a side.
        registerDrawn({"Search-Field-Icon-30-Inactive"}, [] { return magnifier(15, kGrey); });
        registerDrawn({"Search-Sort-Down-10"}, [] { return sortMark(true); });
        registerDrawn({"Search-Sort-Up-10"}, [] { return sortMark(false); });
    }
};

// Constructing this object during static initialization runs the registrations; nothing else needs
// to refer to it.
const BarIcons registered;

}  // namespace

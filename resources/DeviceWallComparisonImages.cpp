// The bundle images of the device wall: the tiles' compare marks, the full comparison's
// operating-system icons and the two gauge shapes (the mask the fill shows through, and the grey
// outline drawn around it).
#include "resources/BundleArt.h"

namespace {

using namespace bundleart;

ui::ImageRef compareMark(bool remove) {
    Canvas canvas(20, 20);
    Path disc;
    disc.circle(10, 10, 9.5);
    canvas.fill(disc, remove ? kDarkGrey : kRed);
    Path sign;
    sign.stroke({{5.5, 10}, {14.5, 10}}, 2.2);
    if (!remove) sign.stroke({{10, 5.5}, {10, 14.5}}, 2.2);
    canvas.fill(sign, kWhite);
    return canvas.image();
}

enum class System { Windows, Berry, Robot, Fruit };

// Plain marks of the operating systems, dark grey in a 90-point square.
ui::ImageRef systemIcon(System system) {
    Canvas canvas(90, 90);
    Path mark;
    switch (system) {
        case System::Windows:  // four panes
            for (double x : {20.0, 47.0})
                for (double y : {20.0, 47.0}) mark.roundedRect(x, y, 23, 23, 2);
            break;
        case System::Berry:  // a cluster of drupelets under a leaf
            for (Pt p : {Pt{36, 40}, Pt{54, 40}, Pt{27, 55}, Pt{45, 55}, Pt{63, 55}, Pt{36, 70}, Pt{54, 70}})
                mark.circle(p.x, p.y, 8);
            mark.ellipse(52, 24, 11, 5);
            break;
        case System::Robot:  // a robot's head with antennae and eyes
            mark.roundedRect(23, 32, 44, 38, 12);
            mark.stroke({{33, 32}, {27, 18}}, 3).stroke({{57, 32}, {63, 18}}, 3);
            break;
        case System::Fruit:  // an apple with its leaf
            mark.circle(37, 52, 18).circle(53, 52, 18).ellipse(45, 60, 22, 14);
            mark.stroke({{45, 34}, {47, 24}}, 3);
            mark.ellipse(55, 24, 8, 4);
            break;
    }
    canvas.fill(mark, kDarkGrey);
    if (system == System::Robot) {
        Path eyes;
        eyes.circle(35, 48, 4).circle(55, 48, 4);
        canvas.fill(eyes, kWhite);
    }
    return canvas.image();
}

// A memory card with a cut corner, in its 82 by 70 point frame.
ui::ImageRef memoryCardShape(bool outline) {
    Canvas canvas(82, 70);
    if (outline) {
        Path edge;
        edge.stroke({{22, 4}, {50, 4}, {62, 16}, {62, 66}, {22, 66}, {22, 4}}, 2);
        for (double x : {29.0, 36.0, 43.0}) edge.stroke({{x, 10}, {x, 18}}, 2.5);
        canvas.fill(edge, {0.7, 0.7, 0.7, 1});
    } else {
        Path card;
        card.polygon({{22, 4}, {50, 4}, {62, 16}, {62, 66}, {22, 66}});
        canvas.fill(card, {0, 0, 0, 1});
    }
    return canvas.image();
}

// A battery standing up, in its 70 by 120 point frame: the mask is the room inside its casing.
ui::ImageRef batteryShape(bool outline) {
    Canvas canvas(70, 120);
    Path shape;
    if (outline) {
        shape.roundedRectOutline(12, 14, 46, 102, 6, 3).roundedRect(26, 5, 18, 8, 2);
        canvas.fill(shape, {0.7, 0.7, 0.7, 1});
    } else {
        shape.roundedRect(16.5, 18.5, 37, 93, 3);
        canvas.fill(shape, {0, 0, 0, 1});
    }
    return canvas.image();
}

struct DeviceWallComparisonImages {
    DeviceWallComparisonImages() {
        registerDrawn({"Icon-Compare-Plus-Small"}, [] { return compareMark(false); });
        registerDrawn({"Icon-Compare-Remove"}, [] { return compareMark(true); });
        registerDrawn({"Icon-OS-Windows"}, [] { return systemIcon(System::Windows); });
        registerDrawn({"Icon-OS-Blackberry"}, [] { return systemIcon(System::Berry); });
        registerDrawn({"Icon-OS-Android"}, [] { return systemIcon(System::Robot); });
        registerDrawn({"Icon-OS-Apple"}, [] { return systemIcon(System::Fruit); });
        registerDrawn({"memoryCardMask"}, [] { return memoryCardShape(false); });
        registerDrawn({"memoryCardGrey"}, [] { return memoryCardShape(true); });
        registerDrawn({"batteryFillMask"}, [] { return batteryShape(false); });
        registerDrawn({"batteryGrey"}, [] { return batteryShape(true); });
    }
};

const DeviceWallComparisonImages registered;

}  // namespace

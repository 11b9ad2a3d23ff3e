/*
 * Makes colours from components and compares and prints them. Every factory ends in the same
 * allocation, so two calls for the same named colour give distinct objects; compare them by
 * component, not by pointer. Components are stored as given, without clamping.
 */
#include "platform/ui/Color.h"

#include <cmath>
#include <cstdio>

namespace ui {

ColorRef Color::colorWithRed(double r, double g, double b, double a) {
    return std::make_shared<Color>(r, g, b, a);
}
ColorRef Color::colorWithWhite(double white, double a) { return colorWithRed(white, white, white, a); }
// Clear is black with zero alpha, so it does not equal a fully transparent white.
ColorRef Color::clearColor() { return colorWithWhite(0, 0); }
ColorRef Color::blackColor() { return colorWithWhite(0, 1); }
ColorRef Color::whiteColor() { return colorWithWhite(1, 1); }
ColorRef Color::darkGrayColor() { return colorWithWhite(1.0 / 3, 1); }
ColorRef Color::grayColor() { return colorWithWhite(0.5, 1); }
ColorRef Color::lightGrayColor() { return colorWithWhite(2.0 / 3, 1); }
ColorRef Color::groupTableViewBackgroundColor() { return colorWithRed(0.937, 0.937, 0.957, 1); }
ColorRef Color::redColor() { return colorWithRed(1, 0, 0, 1); }
ColorRef Color::greenColor() { return colorWithRed(0, 1, 0, 1); }
ColorRef Color::blueColor() { return colorWithRed(0, 0, 1, 1); }
ColorRef Color::yellowColor() { return colorWithRed(1, 1, 0, 1); }
ColorRef Color::orangeColor() { return colorWithRed(1, 0.5, 0, 1); }
ColorRef Color::purpleColor() { return colorWithRed(0.5, 0, 0.5, 1); }
ColorRef Color::brownColor() { return colorWithRed(0.6, 0.4, 0.2, 1); }
ColorRef Color::cyanColor() { return colorWithRed(0, 1, 1, 1); }
ColorRef Color::magentaColor() { return colorWithRed(1, 0, 1, 1); }
ColorRef Color::systemTintColor() { return colorWithRed(0, 122.0 / 255, 1, 1); }

ColorRef Color::colorWithAlphaComponent(double a) const { return colorWithRed(red, green, blue, a); }

bool Color::isEqual(const Color& o) const {
    // The tolerance absorbs rounding: 0.1 + 0.2 matches 0.3 although the doubles differ.
    auto near = [](double x, double y) { return std::fabs(x - y) < 1e-9; };
    return near(red, o.red) && near(green, o.green) && near(blue, o.blue) && near(alpha, o.alpha);
}

std::string Color::description() const {
    char buf[96];
    // %g keeps six significant digits and drops trailing zeros: red prints as "rgba(1, 0, 0, 1)",
    // and one third as 0.333333.
    std::snprintf(buf, sizeof buf, "rgba(%g, %g, %g, %g)", red, green, blue, alpha);
    return buf;
}

bool sameColor(const ColorRef& a, const ColorRef& b) {
    // If either is absent, they are the same only when both are.
    if (!a || !b) return !a && !b;
    return a->isEqual(*b);
}

}  // namespace ui

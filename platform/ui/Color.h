// Colours: RGBA components in [0, 1], immutable, shared. They can travel in a Value (title text
// attributes). Named platform colours are the platform's component values.
#pragma once

#include "platform/ui/Object.h"

#include <memory>
#include <string>

namespace ui {

class Color;
using ColorRef = std::shared_ptr<Color>;

class Color : public fnd::Object {
public:
    Color(double r, double g, double b, double a) : red(r), green(g), blue(b), alpha(a) {}

    static ColorRef colorWithRed(double r, double g, double b, double a);
    static ColorRef colorWithWhite(double white, double a);
    static ColorRef clearColor();
    static ColorRef blackColor();
    static ColorRef whiteColor();
    static ColorRef darkGrayColor();   // 1/3 white
    static ColorRef grayColor();       // 1/2 white
    static ColorRef lightGrayColor();  // 2/3 white
    static ColorRef redColor();
    static ColorRef greenColor();
    static ColorRef blueColor();
    static ColorRef yellowColor();
    static ColorRef orangeColor();
    static ColorRef purpleColor();
    static ColorRef brownColor();
    static ColorRef cyanColor();
    static ColorRef magentaColor();
    // The light grey behind grouped tables.
    static ColorRef groupTableViewBackgroundColor();
    // The default tint of controls and bars.
    static ColorRef systemTintColor();

    ColorRef colorWithAlphaComponent(double a) const;
    bool isEqual(const Color& other) const;
    std::string description() const override;   // "rgba(r, g, b, a)"

    const double red, green, blue, alpha;
};

// Equal components, or both absent.
bool sameColor(const ColorRef& a, const ColorRef& b);

}  // namespace ui

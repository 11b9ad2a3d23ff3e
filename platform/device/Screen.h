// The main screen of the simulated phone: bounds in points and scale, kept with the device facts.
#pragma once

namespace dev {

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// Screens of the phones and the tablet the application supports.
enum class ScreenPreset {
    Phone35,   // 320 x 480, scale 2
    Phone4,    // 320 x 568, scale 2
    Phone47,   // 375 x 667, scale 2
    Phone55,   // 414 x 736, scale 3
    Tablet,    // 768 x 1024, scale 2
};

class Screen {
public:
    static Screen& mainScreen();
    Rect bounds() const;              // origin 0,0; the portrait size
    double scale() const;

    // Test set-up.
    void setSize(double width, double height);
    void setScale(double scale);
    void usePreset(ScreenPreset preset);
};

}  // namespace dev

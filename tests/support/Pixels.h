// Reading pictures in tests: pixels by point, colours with a tolerance, and whole-screen pictures
// compared with the ones kept under tests/data.
#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// The pixel under the point (x, y) of the picture, in points; transparent black outside it.
Rgba pixelAt(const ui::Image& picture, double x, double y);
// Whether every channel is within `tolerance` (0 to 255) of the expected one.
::testing::AssertionResult colorNear(const Rgba& actual, const Rgba& expected, int tolerance = 8);
// Rgba of a colour given as "#RRGGBB" and an alpha (0 to 255).
Rgba rgb(unsigned hex, int alpha = 255);

// Compares a picture with tests/data/<name>.png, leaving out the rectangles (in points). Passes
// when at most `maxDifferent` of the pixels differ by more than `tolerance` in a channel. When it
// fails, or when the kept picture is missing, the new picture is written beside it as
// <name>.new.png and the message says where, so a person can look at both and keep the new one.
::testing::AssertionResult matchesKeptPicture(const ui::Image& picture, const std::string& name,
                                              const std::vector<ui::Rect>& leftOut = {}, int tolerance = 24,
                                              double maxDifferent = 0.01);

// The areas of the web views shown under the view, in window coordinates: what the web engine draws
// is left out of the comparisons.
std::vector<ui::Rect> webViewAreas(const ui::View& root);
// The screen as drawn now (after the layout and display passes), at 2x, compared with the kept
// picture with the web views' areas left out.
::testing::AssertionResult screenMatchesKeptPicture(const ui::View& root, const std::string& name);

}  // namespace testsupport

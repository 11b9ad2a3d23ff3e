// Pictures of the screen: the windows' views and layers painted into pixels at the screen's scale
// (2x or 3x as the simulated phone's screen says), with cairo, and text with the font engine that
// measures it.
//
// A picture shows the tree as it stands: run the layout and display passes first
// (ui::View::runPasses) so that what changed since the last turn is laid out and drawn. Painting
// changes nothing in the tree and calls no application code: drawRect ran in the display pass,
// and what it drew is replayed here. A picture is never larger than the screen: views of any size
// draw only what lies on it.
//
// Main thread only.
#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <string>

namespace render {

// The whole screen: every visible window from the back to the front, the status bar while it
// shows and the keyboard while it is up. Screen-sized, at `scale` (0: the screen's own).
ui::ImageRef drawScreen(double scale = 0);
// One window alone, at its place on the screen (screen-sized).
ui::ImageRef drawWindow(const ui::Window& window, double scale = 0);
// One view alone at its bounds' size (at most the screen's), as if it were the only thing on a
// transparent screen; none for a view with no area.
ui::ImageRef drawView(const ui::View& view, double scale = 0);

// Writes the picture as a PNG file (atomically); false when it cannot.
[[nodiscard]] bool writePNG(const ui::Image& picture, const std::string& path);

}  // namespace render

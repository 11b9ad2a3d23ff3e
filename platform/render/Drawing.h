// The cairo drawing the painter is made of: colours, paths, images by content mode, text from the
// font engine, and the replay of what a view's drawRect drew. Internal to the renderer.
#pragma once

#include "platform/render/text/TextLayout.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace render {

bool isVisibleColor(const ui::ColorRef& c);
void setColor(cairo_t* cr, const ui::Color& c, double alpha = 1);
void setColor(cairo_t* cr, const ui::ColorRef& c, double alpha = 1);
bool isFiniteRect(const ui::Rect& r);
// The part of r inside the current clip (in user space), empty when none: what a fill of a huge
// rectangle really needs to cover.
ui::Rect visiblePart(cairo_t* cr, const ui::Rect& r);

// Adds a rectangle whose listed corners are rounded with the radii (clamped to half the sides).
void addRoundedRect(cairo_t* cr, const ui::Rect& r, ui::Size radii,
                    unsigned corners = ui::BezierPath::AllCorners);
void addPath(cairo_t* cr, const ui::BezierPath& path);
// The dash of the lengths (the finite, non-negative ones) from the phase; a solid line when none
// of them is above zero.
void setDash(cairo_t* cr, const std::vector<double>& lengths, double phase);

// The image stretched over the rectangle (by its cap insets when it has them), at the alpha.
void drawImage(cairo_t* cr, const ui::Image& image, const ui::Rect& dest, double alpha = 1);
// The image placed in the bounds by the content mode (not clipped: aspect fill overflows as on the
// phone unless the view clips).
void drawImageInMode(cairo_t* cr, const ui::Image& image, const ui::Rect& bounds, ui::ContentMode mode,
                     double alpha = 1);
// The image's shape (its alpha) filled with the colour.
void drawTemplateImage(cairo_t* cr, const ui::Image& image, const ui::Rect& dest, const ui::Color& tint);
// Frees the converted surfaces of images no longer alive.
void trimImageCache();

// Text.
// Draws the layout in the box: clipped to it, centred vertically when asked, and the one unbounded
// line placed by the alignment.
void drawLayout(cairo_t* cr, const text::TextLayout& layout, const ui::Rect& box, const ui::Color& color,
                ui::TextAlignment alignment, bool centreVertically);
// Plain text in a font and colour, in the box.
void drawText(cairo_t* cr, const std::string& s, const ui::Font& font, const ui::Color& color, const ui::Rect& box,
              ui::TextAlignment alignment = ui::TextAlignment::Left, int maxLines = 1,
              ui::LineBreakMode mode = ui::LineBreakMode::TruncateTail, bool centreVertically = true);

// Replays a view's drawRect into cr (in the view's own space).
void replay(cairo_t* cr, const ui::GraphicsContext& drawing);

}  // namespace render

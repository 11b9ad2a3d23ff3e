/*
 * Records drawing calls as a list of commands and paints nothing itself. The calls go through
 * add(), which appends a command with its operation and numbers; those that also carry a colour,
 * path, image or text fill in the other fields through the reference add() returns. Scope decides
 * which context current() hands out.
 */
#include "platform/ui/GraphicsContext.h"


namespace ui {

namespace {

GraphicsContext* gCurrent = nullptr;

}  // namespace

GraphicsContext* GraphicsContext::current() { return gCurrent; }

// Scopes nest: previous_ keeps the context that was current before, and the destructor puts it
// back, so scopes must end in the reverse order of their start. The context is held by plain
// pointer and must outlive its scope.
GraphicsContext::Scope::Scope(GraphicsContext& context) : previous_(gCurrent) { gCurrent = &context; }
GraphicsContext::Scope::~Scope() { gCurrent = previous_; }

// The reference points into commands_, so use it before the next add(), which may move the
// elements.
GraphicsContext::Command& GraphicsContext::add(Op op, std::vector<double> numbers) {
    Command c;
    c.op = op;
    c.numbers = std::move(numbers);
    commands_.push_back(std::move(c));
    return commands_.back();
}

void GraphicsContext::setFillColorWithColor(ColorRef color) { add(Op::SetFillColor).color = std::move(color); }
void GraphicsContext::setStrokeColorWithColor(ColorRef color) { add(Op::SetStrokeColor).color = std::move(color); }

void GraphicsContext::setLineDash(double phase, const std::vector<double>& lengths) {
    std::vector<double> numbers{phase};
    numbers.insert(numbers.end(), lengths.begin(), lengths.end());
    add(Op::SetLineDash, std::move(numbers));
}

void GraphicsContext::setShadowWithColor(Size offset, double blur, ColorRef color) {
    add(Op::SetShadow, {offset.width, offset.height, blur}).color = std::move(color);
}

void GraphicsContext::addPath(const BezierPath& path) {
    // An empty path leaves no command behind.
    if (path.kind != BezierPath::Kind::Empty) add(Op::AddPath).path = path;
}

void GraphicsContext::drawLinearGradient(const std::vector<ColorRef>& colors, const std::vector<double>& locations,
                                         Point start, Point end) {
    // The four coordinates come first, so the locations start at index 4 and their count is the
    // size less 4.
    std::vector<double> numbers{start.x, start.y, end.x, end.y};
    numbers.insert(numbers.end(), locations.begin(), locations.end());
    add(Op::DrawLinearGradient, std::move(numbers)).colors = colors;
}

void GraphicsContext::drawRadialGradient(const std::vector<ColorRef>& colors, const std::vector<double>& locations,
                                         Point startCenter, double startRadius, Point endCenter, double endRadius) {
    // Six fixed operands here, so the locations start at index 6.
    std::vector<double> numbers{startCenter.x, startCenter.y, startRadius, endCenter.x, endCenter.y, endRadius};
    numbers.insert(numbers.end(), locations.begin(), locations.end());
    add(Op::DrawRadialGradient, std::move(numbers)).colors = colors;
}

void GraphicsContext::drawImage(const Rect& r, ImageRef image) {
    if (image) add(Op::DrawImage, rectNumbers(r)).image = std::move(image);
}

void GraphicsContext::drawTextInRect(const std::string& text, const Rect& r, FontRef font, LineBreakMode mode,
                                     TextAlignment alignment) {
    Command& c = add(Op::DrawText, rectNumbers(r));
    c.text = text;
    c.font = font ? std::move(font) : Font::systemFontOfSize(12);
    c.lineBreakMode = mode;
    c.alignment = alignment;
}

}  // namespace ui

// The drawing context a view's drawRect draws into, with the phone's graphics-context calls. The
// display pass makes one for each view it draws and keeps what was drawn with the view; the
// renderer replays it when a picture of the screen is asked for, under the view's layer and above
// its background. Coordinates are the view's own (points, y down).
//
// Main thread only. current() is the context of the drawRect under way, none outside one.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class BezierPath;

class GraphicsContext {
public:
    enum class Op {
        SaveGState, RestoreGState,
        SetFillColor, SetStrokeColor, SetLineWidth, SetLineDash, SetShouldAntialias, SetAlpha, SetShadow,
        TranslateCTM, ScaleCTM, RotateCTM,
        BeginPath, MoveToPoint, AddLineToPoint, AddCurveToPoint, AddArc, AddPath, ClosePath,
        FillPath, EOFillPath, StrokePath, Clip, ClipToRect, FillRect, StrokeRect, ClearRect,
        DrawLinearGradient, DrawRadialGradient, DrawImage, DrawText,
    };
    // One recorded call: its operands in the order of the call's parameters.
    struct Command {
        Op op;
        std::vector<double> numbers;
        BezierPath path;   // AddPath's
        ColorRef color;
        std::vector<ColorRef> colors;
        ImageRef image;
        std::string text;
        FontRef font;
        TextAlignment alignment = TextAlignment::Left;
        LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    };

    static GraphicsContext* current();

    void saveGState() { add(Op::SaveGState); }
    void restoreGState() { add(Op::RestoreGState); }
    void setFillColorWithColor(ColorRef color);
    void setStrokeColorWithColor(ColorRef color);
    void setLineWidth(double width) { add(Op::SetLineWidth, {width}); }
    // Lengths drawn and left out in turn from the phase on; none: solid lines.
    void setLineDash(double phase, const std::vector<double>& lengths);
    void setShouldAntialias(bool antialias) { add(Op::SetShouldAntialias, {antialias ? 1.0 : 0.0}); }
    void setAlpha(double alpha) { add(Op::SetAlpha, {alpha}); }
    // A blur of `blur` points offset by `offset` (none: no shadow) for what is drawn next.
    void setShadowWithColor(Size offset, double blur, ColorRef color);

    void translateCTM(double tx, double ty) { add(Op::TranslateCTM, {tx, ty}); }
    void scaleCTM(double sx, double sy) { add(Op::ScaleCTM, {sx, sy}); }
    void rotateCTM(double radians) { add(Op::RotateCTM, {radians}); }

    void beginPath() { add(Op::BeginPath); }
    void moveToPoint(double x, double y) { add(Op::MoveToPoint, {x, y}); }
    void addLineToPoint(double x, double y) { add(Op::AddLineToPoint, {x, y}); }
    void addCurveToPoint(double c1x, double c1y, double c2x, double c2y, double x, double y) {
        add(Op::AddCurveToPoint, {c1x, c1y, c2x, c2y, x, y});
    }
    // Angles in radians from the positive x axis; clockwise as the screen shows it (y down).
    void addArc(double x, double y, double radius, double startAngle, double endAngle, bool clockwise) {
        add(Op::AddArc, {x, y, radius, startAngle, endAngle, clockwise ? 1.0 : 0.0});
    }
    void addRect(const Rect& r) { addPath(BezierPath::bezierPathWithRect(r)); }
    void addEllipseInRect(const Rect& r) { addPath(BezierPath::bezierPathWithOvalInRect(r)); }
    void addPath(const BezierPath& path);
    void closePath() { add(Op::ClosePath); }

    // Painting ends the current path, as on the phone.
    void fillPath() { add(Op::FillPath); }
    void eoFillPath() { add(Op::EOFillPath); }
    void strokePath() { add(Op::StrokePath); }
    void clip() { add(Op::Clip); }
    void clipToRect(const Rect& r) { add(Op::ClipToRect, rectNumbers(r)); }
    void fillRect(const Rect& r) { add(Op::FillRect, rectNumbers(r)); }
    void strokeRect(const Rect& r) { add(Op::StrokeRect, rectNumbers(r)); }
    void clearRect(const Rect& r) { add(Op::ClearRect, rectNumbers(r)); }

    // Colours at the locations (0 to 1; evenly spread when none are given) from start to end,
    // extended past both ends.
    void drawLinearGradient(const std::vector<ColorRef>& colors, const std::vector<double>& locations, Point start,
                            Point end);
    void drawRadialGradient(const std::vector<ColorRef>& colors, const std::vector<double>& locations,
                            Point startCenter, double startRadius, Point endCenter, double endRadius);
    void drawImage(const Rect& r, ImageRef image);
    // Text wrapped within the rectangle and clipped to it, in the font (the system font at 12
    // points when none) and the fill colour.
    void drawTextInRect(const std::string& text, const Rect& r, FontRef font,
                        LineBreakMode mode = LineBreakMode::WordWrap, TextAlignment alignment = TextAlignment::Left);

    const std::vector<Command>& commands() const { return commands_; }
    bool isEmpty() const { return commands_.empty(); }

    // Makes this the current context until the scope ends (the display pass and tests).
    class Scope {
    public:
        explicit Scope(GraphicsContext& context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        GraphicsContext* previous_;
    };

private:
    static std::vector<double> rectNumbers(const Rect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
    Command& add(Op op, std::vector<double> numbers = {});

    std::vector<Command> commands_;
};

using GraphicsContextRef = std::shared_ptr<const GraphicsContext>;

}  // namespace ui

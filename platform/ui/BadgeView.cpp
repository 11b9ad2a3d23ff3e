/*
 * Sizes a badge from its text and scale, and draws it with the current graphics context. A change
 * of text or scale goes through autoBadgeSizeWithString, which resizes the view and asks for a
 * redraw. Drawing then works in layers, from the filled shape to the text, with the shadow and
 * clip confined to saved graphics states.
 */
#include "platform/ui/BadgeView.h"

#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"

#include <algorithm>

namespace ui {

std::shared_ptr<BadgeView> BadgeView::customBadgeWithString(const std::string& text) {
    return customBadgeWithString(text, Color::whiteColor(), Color::redColor(), true, Color::whiteColor(), 1, true);
}

std::shared_ptr<BadgeView> BadgeView::customBadgeWithString(const std::string& text, ColorRef textColor,
                                                            ColorRef insetColor, bool withFrame, ColorRef frameColor,
                                                            double scale, bool shining) {
    auto b = std::make_shared<BadgeView>();
    b->badgeTextColor = std::move(textColor);
    b->badgeInsetColor = std::move(insetColor);
    b->badgeFrame = withFrame;
    b->badgeFrameColor = std::move(frameColor);
    b->badgeShining = shining;
    b->scale_ = scale > 0 ? scale : 1;
    // Comes last because the size depends on scale_, which must be set by then.
    b->autoBadgeSizeWithString(text);
    return b;
}

Size BadgeView::badgeSize(const std::string& text, double scale) {
    // The width is measured at scale 1 and multiplied afterwards: a text 20 wide gives 34, or 68
    // by 50 at scale 2, while one 8 wide gives 22 and is raised to 25.
    double width = std::max(25.0, lineWidth(text, *Font::boldSystemFontOfSize(12)) + 14);
    return {width * scale, 25 * scale};
}

void BadgeView::autoBadgeSizeWithString(const std::string& text) {
    text_ = text;
    setFrame(Rect{frame().origin, badgeSize(text_, scale_)});
    setNeedsDisplay();
}

void BadgeView::setBadgeScaleFactor(double scale) {
    scale_ = scale > 0 ? scale : 1;
    autoBadgeSizeWithString(text_);
}

// A rounded badge in the inset colour with a soft shadow, the shine over its upper half, the frame
// around it and the text centred in it.
void BadgeView::drawRect(const Rect& rect) {
    GraphicsContext* context = GraphicsContext::current();
    if (!context) return;
    const Rect b = rect.standardized();
    // At a height of 25 the margin is 2.5, the badge 20 high and, with roundness 0.4, the radius
    // 8. The frame's stroke lies half outside the outline, so it needs this margin to stay within
    // the view.
    const double puffer = b.height() * 0.10;
    const Rect badge = b.insetBy(puffer, puffer);
    if (badge.width() <= 0 || badge.height() <= 0) return;
    const double radius = badge.height() * std::clamp(badgeCornerRoundness, 0.0, 0.5);
    const BezierPath outline = BezierPath::bezierPathWithRoundedRect(badge, radius);

    context->saveGState();
    context->setShadowWithColor({scale_, scale_}, 3 * scale_, Color::colorWithWhite(0, 0.5));
    context->setFillColorWithColor(badgeInsetColor ? badgeInsetColor : Color::redColor());
    context->addPath(outline);
    context->fillPath();
    // Drops the shadow again, so that the shine, frame and text are drawn without one.
    context->restoreGState();

    if (badgeShining) {
        context->saveGState();
        // The clip keeps the gradient within the rounded outline. Its white fades from 0.8 alpha
        // at the top to clear at the middle, the 0.5 stop.
        context->addPath(outline);
        context->clip();
        context->drawLinearGradient({Color::colorWithWhite(1, 0.8), Color::colorWithWhite(1, 0)}, {0, 0.5},
                                    {badge.midX(), badge.minY()}, {badge.midX(), badge.maxY()});
        context->restoreGState();
    }
    if (badgeFrame) {
        context->saveGState();
        context->setStrokeColorWithColor(badgeFrameColor ? badgeFrameColor : Color::whiteColor());
        context->setLineWidth(2 * scale_);
        context->addPath(outline);
        context->strokePath();
        context->restoreGState();
    }
    if (!text_.empty()) {
        const FontRef font = Font::boldSystemFontOfSize(12 * scale_);
        const double h = font->lineHeight();
        context->setFillColorWithColor(badgeTextColor ? badgeTextColor : Color::whiteColor());
        context->drawTextInRect(text_, {badge.x(), badge.midY() - h / 2, badge.width(), h}, font,
                                LineBreakMode::Clip, TextAlignment::Center);
    }
}

}  // namespace ui

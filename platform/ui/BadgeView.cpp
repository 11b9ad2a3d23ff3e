#include "platform/ui/BadgeView.h"

#include "platform/ui/Font.h"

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
    b->autoBadgeSizeWithString(text);
    return b;
}

Size BadgeView::badgeSize(const std::string& text, double scale) {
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

}  // namespace ui

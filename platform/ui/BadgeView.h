// A badge: a count or short text in a rounded badge, sized from its text. At scale 1 it is 25
// points high and as wide as its text in the bold system font at 12 points plus 14 points (at
// least 25); every dimension follows the scale factor.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {

class BadgeView : public View {
public:
    BadgeView() { setUserInteractionEnabled(false); setOpaque(false); }
    static std::shared_ptr<BadgeView> customBadgeWithString(const std::string& text);
    static std::shared_ptr<BadgeView> customBadgeWithString(const std::string& text, ColorRef textColor,
                                                            ColorRef insetColor, bool withFrame, ColorRef frameColor,
                                                            double scale, bool shining);

    const std::string& badgeText() const { return text_; }
    // Sets the text and resizes the badge to it, keeping its origin.
    void autoBadgeSizeWithString(const std::string& text);
    ColorRef badgeTextColor = Color::whiteColor();
    ColorRef badgeInsetColor = Color::redColor();
    bool badgeFrame = true;
    ColorRef badgeFrameColor = Color::whiteColor();
    double badgeScaleFactor() const { return scale_; }
    void setBadgeScaleFactor(double scale);
    bool badgeShining = true;
    double badgeCornerRoundness = 0.4;

    // The size the badge takes for a text at a scale.
    static Size badgeSize(const std::string& text, double scale);
    void drawRect(const Rect& rect) override;
    std::string outlineText() const override { return "(" + text_ + ")"; }

private:
    std::string text_;
    double scale_ = 1;
};
using BadgeViewRef = std::shared_ptr<BadgeView>;

}  // namespace ui

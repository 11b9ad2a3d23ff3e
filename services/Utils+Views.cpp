// The view helpers the in-store screens share: design-width scaling, the loading overlay, the
// spinner and colours from "#RRGGBB" texts.
#include "services/Utils.h"

#include "platform/ui/Animation.h"
#include "platform/ui/ScreenMetrics.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string_view>

namespace {

constexpr double kSpinnerSide = 30;

CustomActivityIndicatorViewRef showOverlay(const ui::ViewRef& host, bool withBackground, double spinnerRise) {
    if (!host) return nullptr;
    // The host's frame, as the callers' layouts expect (it is the bounds for a host at the origin).
    auto overlay = std::make_shared<CustomActivityIndicatorView>(host->frame());
    if (withBackground) {
        overlay->activityBackgroundImageView = std::make_shared<ui::ImageView>(overlay->frame());
        overlay->activityBackgroundImageView->setImage(ui::Image::named("Overlay-Gradient-Explore-Video-Light-520"));
        overlay->addSubview(overlay->activityBackgroundImageView);
    }
    const ui::Rect h = host->frame();
    overlay->activityIndiactor = std::make_shared<ui::ImageView>(
        ui::Rect(h.width() / 2 - kSpinnerSide / 2, h.height() / 2 - kSpinnerSide / 2 - spinnerRise, kSpinnerSide, kSpinnerSide));
    overlay->activityIndiactor->setImage(ui::Image::named("Loader_000.png"));
    overlay->addSubview(overlay->activityIndiactor);
    Utils::rotateLayerInfinite(overlay->activityIndiactor->layer());
    host->addSubview(overlay);
    host->bringSubviewToFront(overlay);
    return overlay;
}

// Hexadecimal digits up to the first other character; none give 0, and a value past 32 bits
// reads as the largest one.
std::uint32_t scanHex(std::string_view text) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const char c = text[i];
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = std::min<std::uint64_t>(value * 16 + digit, std::numeric_limits<std::uint32_t>::max());
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

float Utils::uiScreenPercentage(float baseWidth) {
    return static_cast<float>(ui::screenBounds().width() / baseWidth);
}

ui::Rect Utils::changeFrameFromScreenPercentage(const ui::Rect& frame, float baseUiSize) {
    const double factor = uiScreenPercentage(baseUiSize);
    return ui::Rect(frame.x(), frame.y(), frame.width() * factor, frame.height() * factor);
}

CustomActivityIndicatorViewRef Utils::addLoadingViewandTheViewToShowIn(const ui::ViewRef& host) {
    return showOverlay(host, true, 0);
}

CustomActivityIndicatorViewRef Utils::addLoadingViewandTheViewToShowInNoOverlay(const ui::ViewRef& host) {
    return showOverlay(host, false, 45);
}

void Utils::removeLoadingView(const CustomActivityIndicatorViewRef& loadingView, const ui::ViewRef& andTheViewToShowIn) {
    (void)andTheViewToShowIn;
    if (!loadingView) return;
    if (loadingView->activityIndiactor) loadingView->activityIndiactor->layer()->removeAllAnimations();
    loadingView->removeFromSuperview();
}

void Utils::rotateLayerInfinite(const ui::LayerRef& layer) {
    if (!layer) return;
    layer->removeAllAnimations();
    auto rotation = ui::BasicAnimation::animationWithKeyPath("transform.rotation");
    rotation->fromValue = fnd::Value(0.0f);
    rotation->toValue = fnd::Value(static_cast<float>(2 * std::numbers::pi));
    rotation->duration = 0.9f;
    rotation->repeatCount = ui::Animation::kRepeatForever;
    layer->addAnimation(rotation, "Spin");
}

ui::ColorRef Utils::colorFromHexString(const std::string& hexString) {
    if (hexString.empty()) return ui::Color::clearColor();
    // The first character is taken for the "#" whatever it is (a whole character, not a byte).
    std::size_t skip = 1;
    while (skip < hexString.size() && (static_cast<unsigned char>(hexString[skip]) & 0xC0) == 0x80) ++skip;
    const std::uint32_t v = scanHex(std::string_view(hexString).substr(skip));
    return ui::Color::colorWithRed(((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, 1);
}

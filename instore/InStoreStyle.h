// The look the in-store screens share: the accent red of bars, badges and enabled buttons, the
// greys of text and disabled buttons, and the white italic title of red navigation bars.
#pragma once

#include "platform/ui/Color.h"

#include "platform/foundation/Value.h"

struct InStoreStyle {
    static constexpr const char* kTitleFontName = "OrvaneSorelMediumItalic-Regular";
    static constexpr double kTitleFontSize = 16;

    static ui::ColorRef red() { return ui::Color::colorWithRed(0.929, 0.11, 0.141, 1); }
    // Dark text grey.
    static ui::ColorRef darkGrey() { return ui::Color::colorWithRed(0.2, 0.2, 0.2, 1); }
    // Disabled buttons and struck-through prices.
    static ui::ColorRef lightGrey() { return ui::Color::colorWithRed(0.651, 0.651, 0.651, 1); }
    // White titles in the title font, as navigation-bar title attributes.
    static fnd::Value whiteTitleAttributes();
};

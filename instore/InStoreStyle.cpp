/*
 * Builds a new attribute dictionary on each call, pairing white with the title font at its fixed
 * size.
 */
#include "instore/InStoreStyle.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"

fnd::Value InStoreStyle::whiteTitleAttributes() {
    return fnd::Value::dictionary({
        {ui::kForegroundColorAttributeName, fnd::Value(ui::Color::whiteColor())},
        {ui::kFontAttributeName, fnd::Value(ui::Font::fontWithName(kTitleFontName, kTitleFontSize))},
    });
}

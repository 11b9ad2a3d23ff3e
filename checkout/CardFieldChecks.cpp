/*
 * Tests card form texts against the fixed patterns and marks a field according to the result. The
 * three checks share one helper that caches compiled expressions; validateVisual only applies a
 * verdict the caller passes in and reads no text itself.
 */
#include "checkout/CardFieldChecks.h"

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include "platform/foundation/Regex.h"

#include <map>
#include <memory>

namespace {

bool matchesOnce(const char* pattern, const std::string& text) {
    // Compiled once per pattern: the checks run on every keystroke.
    static thread_local std::map<const char*, std::shared_ptr<fnd::Regex>> compiled;
    // The key is the pointer, not the characters, so patterns must be constants that live as long
    // as the program. The map is per thread and needs no lock. A pattern that does not compile
    // leaves an empty entry, counts as no match and is compiled again next time.
    auto& regex = compiled[pattern];
    if (!regex) regex = fnd::Regex::compile(pattern, fnd::RegexOptions::CaseInsensitive);
    return regex && regex->numberOfMatches(text) > 0;
}

}  // namespace

bool CardFieldChecks::isValidCardNumber(const std::string& text) { return matchesOnce(kCardNumberPattern, text); }

bool CardFieldChecks::isValidSecurityCode(const std::string& text) { return matchesOnce(kSecurityCodePattern, text); }

bool CardFieldChecks::isValidZipCode(const std::string& text) { return matchesOnce(kZipCodePattern, text); }

void CardFieldChecks::validateVisual(ui::TextField& field, bool isValid) {
    // Undoes what the invalid branch sets on the border and right view, so one field can switch
    // back and forth.
    if (isValid) {
        field.rightViewMode = ui::TextFieldViewMode::Never;
        field.setRightView(nullptr);
        field.layer()->setBorderColor(ui::Color::clearColor());
        field.layer()->setBorderWidth(0);
        return;
    }
    field.setClipsToBounds(true);
    field.layer()->setBorderColor(ui::Color::redColor());
    field.layer()->setBorderWidth(1);
    auto holder = std::make_shared<ui::View>(ui::Rect{0, 0, 20, 30});
    // Centred in the 30-point height, with 10 points left free to its right.
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{0, 10, 10, 10});
    icon->setImage(ui::Image::named(kErrorImage));
    icon->setContentMode(ui::ContentMode::Center);
    holder->addSubview(icon);
    field.setRightView(holder);
    field.rightViewMode = ui::TextFieldViewMode::Always;
}

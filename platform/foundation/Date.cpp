/*
 * Turns instants into text and calendar fields and back, on top of ICU. A DateFormatter copies the
 * device's locale and zone when it is made, collects settings, and compiles them into an ICU
 * format on first use; a setter throws the compiled format away. Compiling goes through a
 * process-wide cache that hands out clones. A Calendar instead owns one mutable ICU calendar,
 * which its methods load with a time or with fields under the object's mutex. ICU counts in
 * milliseconds, so seconds are scaled on the way in and out.
 */
#include "platform/foundation/Date.h"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <unordered_map>

namespace fnd {
namespace {

struct DeviceSettings {
    std::mutex mutex;
    std::string locale = "en_US";
    std::string timeZone = "GMT";
};
// Built on first use, so the settings are ready even for code that runs during static
// initialisation. Hold the mutex while touching either string.
DeviceSettings& device() {
    static DeviceSettings settings;
    return settings;
}

icu::UnicodeString utf16(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// ICU answers an unrecognised name with its "unknown" zone, which behaves as GMT, rather than with
// null. Callers that pass the zone on to ICU must release() it, as ICU then owns it.
std::unique_ptr<icu::TimeZone> zoneNamed(const std::string& name) {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(utf16(name)));
}

icu::DateFormat::EStyle icuStyle(DateStyle style) {
    switch (style) {
    case DateStyle::Short: return icu::DateFormat::kShort;
    case DateStyle::Medium: return icu::DateFormat::kMedium;
    case DateStyle::Long: return icu::DateFormat::kLong;
    case DateStyle::Full: return icu::DateFormat::kFull;
    case DateStyle::None: break;
    }
    return icu::DateFormat::kNone;
}

// Two-digit years fall in 1950...2049, as on the platform, rather than in a window that moves
// with the real date.
constexpr UDate kTwoDigitYearStart = -631152000000.0;   // 1950-01-01 00:00 GMT

// The settings a compiled format depends on. Anything new that changes the result of build() must
// also go into key(), or two different formats would share a cache entry.
struct FormatSettings {
    bool usesStyles;
    std::string pattern;
    DateStyle dateStyle, timeStyle;
    std::string locale, timeZone;

    std::string key() const {
        // Short date with Medium time gives "s12". The "s" or "p" in front keeps styles and
        // patterns apart, and a pattern left over from before the styles were set does not split
        // the cache.
        std::string k = usesStyles ? "s" + std::to_string(static_cast<int>(dateStyle)) + std::to_string(static_cast<int>(timeStyle))
                                   : "p" + pattern;
        return k + '\x1f' + locale + '\x1f' + timeZone;
    }
};

std::unique_ptr<icu::DateFormat> build(const FormatSettings& s) {
    icu::Locale locale(s.locale.c_str());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> format;
    if (s.usesStyles) {
        format.reset(icu::DateFormat::createDateTimeInstance(icuStyle(s.dateStyle), icuStyle(s.timeStyle), locale));
    } else {
        format = std::make_unique<icu::SimpleDateFormat>(utf16(s.pattern), locale, status);
    }
    // createDateTimeInstance has no status argument, so null is its only sign of failure.
    if (!format || U_FAILURE(status)) return nullptr;
    // Replaces the calendar the locale would choose, so years stay Gregorian in locales that count
    // them differently. The calendar takes over the zone, and the format takes over the calendar.
    auto* calendar = new icu::GregorianCalendar(zoneNamed(s.timeZone).release(), locale, status);
    format->adoptCalendar(calendar);
    // Leniency is kept in the calendar, so this must follow adoptCalendar. Without it "02/30/2024"
    // would parse as 1 March.
    format->setLenient(false);
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get())) simple->set2DigitYearStart(kTwoDigitYearStart, status);
    if (U_FAILURE(status)) return nullptr;
    return format;
}

// Compiled formats by their settings; a formatter takes a clone, as an ICU format is not safe to
// share while it formats.
std::unique_ptr<icu::DateFormat> cachedFormat(const FormatSettings& s) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::unique_ptr<icu::DateFormat>> cache;
    constexpr std::size_t kMaxEntries = 64;   // some reasonable limit
    std::string key = s.key();
    // Held through the clone as well, since another thread could clear the cache and destroy the
    // entry being copied.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(key);
    if (it == cache.end()) {
        auto format = build(s);
        // Failures are not cached here, so another formatter with the same bad settings tries to
        // build again.
        if (!format) return nullptr;
        // Emptying the whole cache is harmless because callers hold clones. It comes before
        // emplace, which would otherwise leave the iterator dangling.
        if (cache.size() >= kMaxEntries) cache.clear();
        it = cache.emplace(key, std::move(format)).first;
    }
    return std::unique_ptr<icu::DateFormat>(it->second->clone());
}

UDate milliseconds(double seconds) { return seconds * 1000.0; }

}  // namespace

std::string Locale::current() {
    std::lock_guard<std::mutex> lock(device().mutex);
    return device().locale;
}

void Locale::setCurrent(std::string identifier) {
    std::lock_guard<std::mutex> lock(device().mutex);
    device().locale = std::move(identifier);
}

std::string TimeZone::defaultName() {
    std::lock_guard<std::mutex> lock(device().mutex);
    return device().timeZone;
}

// Reaches only formatters and calendars made afterwards, since they copy the name when
// constructed.
void TimeZone::setDefault(std::string name) {
    std::lock_guard<std::mutex> lock(device().mutex);
    device().timeZone = std::move(name);
}

bool TimeZone::isKnown(const std::string& name) {
    // A custom offset such as "GMT+3" also passes, because ICU builds a zone for it.
    return *zoneNamed(name) != icu::TimeZone::getUnknown();
}

// Tells two states apart: no Compiled means the settings were not tried yet, while a Compiled with
// a null format means they were tried and give nothing.
struct DateFormatter::Compiled {
    std::unique_ptr<icu::DateFormat> format;   // null when there is nothing to format with
};

DateFormatter::DateFormatter() : locale_(Locale::current()), timeZone_(TimeZone::defaultName()) {}
DateFormatter::~DateFormatter() = default;

// Call with mutex_ held. The next use compiles the new settings.
void DateFormatter::changed() { compiled_.reset(); }

void DateFormatter::setDateFormat(std::string pattern) {
    std::lock_guard<std::mutex> lock(mutex_);
    pattern_ = std::move(pattern);
    usesStyles_ = false;
    changed();
}

// The stored pattern stays but is ignored while usesStyles_ is true.
void DateFormatter::setDateStyle(DateStyle style) {
    std::lock_guard<std::mutex> lock(mutex_);
    dateStyle_ = style;
    usesStyles_ = true;
    changed();
}

void DateFormatter::setTimeStyle(DateStyle style) {
    std::lock_guard<std::mutex> lock(mutex_);
    timeStyle_ = style;
    usesStyles_ = true;
    changed();
}

void DateFormatter::setLocale(std::string identifier) {
    std::lock_guard<std::mutex> lock(mutex_);
    locale_ = std::move(identifier);
    changed();
}

void DateFormatter::setTimeZone(std::string name) {
    std::lock_guard<std::mutex> lock(mutex_);
    timeZone_ = std::move(name);
    changed();
}

// The returned pointer lasts only until the next changed(), so it must be used under the same
// lock. A failed build is remembered too and is not retried until a setting changes.
DateFormatter::Compiled* DateFormatter::compiled() const {
    if (!compiled_) {
        compiled_ = std::make_unique<Compiled>();
        bool empty = usesStyles_ ? dateStyle_ == DateStyle::None && timeStyle_ == DateStyle::None : pattern_.empty();
        if (!empty)
            compiled_->format = cachedFormat({usesStyles_, pattern_, dateStyle_, timeStyle_, locale_, timeZone_});
    }
    return compiled_.get();
}

std::string DateFormatter::dateFormat() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!usesStyles_) return pattern_;
    // Styles have no pattern of their own, so it is read back from the format ICU built for the
    // locale.
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(compiled()->format.get());
    if (!simple) return {};
    icu::UnicodeString pattern;
    std::string out;
    simple->toPattern(pattern).toUTF8String(out);
    return out;
}

std::string DateFormatter::stringFromDate(double secondsSince1970) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* format = compiled()->format.get();
    if (!format || !std::isfinite(secondsSince1970)) return {};
    icu::UnicodeString text;
    format->format(milliseconds(secondsSince1970), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<double> DateFormatter::dateFromString(std::string_view text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* format = compiled()->format.get();
    if (!format || text.empty()) return std::nullopt;
    icu::UnicodeString input = utf16(text);
    icu::ParsePosition position(0);
    UDate date = format->parse(input, position);
    // ICU accepts a matching prefix, so the end position is compared too: "01/02/2024x" under
    // MM/dd/yyyy stops at 10 of 11 and is refused. Positions count UTF-16 units, hence
    // input.length() and not text.size().
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return date / 1000.0;
}

struct Calendar::Compiled {
    std::unique_ptr<icu::Calendar> calendar;
};

Calendar::Calendar(std::string timeZone) : timeZone_(std::move(timeZone)), compiled_(std::make_unique<Compiled>()) {
    UErrorCode status = U_ZERO_ERROR;
    // Uses the member, since the parameter has been moved from. ICU takes over the zone.
    compiled_->calendar = std::make_unique<icu::GregorianCalendar>(zoneNamed(timeZone_).release(), status);
    // Fails only without ICU data; the calendar then reads every date as the start of 1970 GMT.
    if (U_FAILURE(status)) compiled_->calendar.reset();
}

Calendar::~Calendar() = default;

DateComponents Calendar::components(double date) const {
    std::lock_guard<std::mutex> lock(mutex_);
    DateComponents c;
    auto* cal = compiled_->calendar.get();
    if (!cal || !std::isfinite(date)) return c;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(milliseconds(date), status);
    c.year = cal->get(UCAL_YEAR, status);
    // ICU counts years within an era, so 1 BC becomes 0 and 2 BC becomes -1. dateFromComponents
    // takes the same numbering through UCAL_EXTENDED_YEAR.
    if (cal->get(UCAL_ERA, status) == icu::GregorianCalendar::BC) c.year = 1 - c.year;
    // ICU numbers months from 0.
    c.month = cal->get(UCAL_MONTH, status) + 1;
    c.day = cal->get(UCAL_DATE, status);
    c.hour = cal->get(UCAL_HOUR_OF_DAY, status);
    c.minute = cal->get(UCAL_MINUTE, status);
    c.second = cal->get(UCAL_SECOND, status);
    c.weekday = cal->get(UCAL_DAY_OF_WEEK, status);
    return U_SUCCESS(status) ? c : DateComponents{};
}

std::optional<double> Calendar::dateFromComponents(const DateComponents& c) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* cal = compiled_->calendar.get();
    if (!cal) return std::nullopt;
    // The calendar still holds the fields of the last call; without clearing, its milliseconds
    // would leak into this result.
    cal->clear();
    cal->set(UCAL_EXTENDED_YEAR, c.year);
    cal->set(UCAL_MONTH, c.month - 1);
    cal->set(UCAL_DATE, c.day);
    cal->set(UCAL_HOUR_OF_DAY, c.hour);
    cal->set(UCAL_MINUTE, c.minute);
    cal->set(UCAL_SECOND, c.second);
    UErrorCode status = U_ZERO_ERROR;
    // set() only records fields. The date is worked out here, where out-of-range fields roll over
    // and errors appear.
    UDate ms = cal->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return ms / 1000.0;
}

double Calendar::startOfDay(double date) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto* cal = compiled_->calendar.get();
    if (!cal || !std::isfinite(date)) return date;
    UErrorCode status = U_ZERO_ERROR;
    // Loads the day first, then zeroes the time within it. In GMT, 90061.5 is 01:01:01.5 on 2
    // January 1970 and becomes 86400.
    cal->setTime(milliseconds(date), status);
    cal->set(UCAL_HOUR_OF_DAY, 0);
    cal->set(UCAL_MINUTE, 0);
    cal->set(UCAL_SECOND, 0);
    cal->set(UCAL_MILLISECOND, 0);
    UDate ms = cal->getTime(status);
    return U_SUCCESS(status) ? ms / 1000.0 : date;
}

bool Calendar::isDateInSameDayAsDate(double a, double b) const {
    // components() takes the mutex itself, so it must not be held here: std::mutex is not
    // recursive.
    auto ca = components(a);
    auto cb = components(b);
    return ca.year == cb.year && ca.month == cb.month && ca.day == cb.day;
}

}  // namespace fnd

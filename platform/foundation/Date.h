// Dates: the device's locale and time zone, date formatters with Unicode patterns and the
// locale's styles, and the Gregorian calendar.
//
// A date is seconds since 1970 (UTC) as a double, as the clock gives it. Formatters and
// calendars use the Gregorian calendar. The device locale and zone may be read from any thread;
// tests set them before anything runs. One DateFormatter or Calendar may be used from several
// threads (calls are serialised); compiled formats are cached process-wide, so making many
// formatters with the same settings is cheap.
#pragma once

#include "platform/foundation/RunLoop.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// The clock's current time (the manual clock in tests).
inline double secondsSince1970() { return Clock::now(); }
// Truncated, as a cast of the platform's interval times 1000.
inline std::int64_t millisecondsSince1970() { return static_cast<std::int64_t>(Clock::now() * 1000.0); }

class Locale {
public:
    // The device's locale identifier ("en_US" unless set).
    static std::string current();
    static void setCurrent(std::string identifier);
};

class TimeZone {
public:
    // The device's zone ("GMT" unless set), by its name ("America/New_York").
    static std::string defaultName();
    static void setDefault(std::string name);
    // Whether the name is a zone the tables know ("GMT", "UTC", "America/New_York", "EST"...).
    static bool isKnown(const std::string& name);
};

enum class DateStyle { None, Short, Medium, Long, Full };

class DateFormatter {
public:
    // Starts with the device's current locale and zone, no format and no styles.
    DateFormatter();
    ~DateFormatter();
    DateFormatter(const DateFormatter&) = delete;
    DateFormatter& operator=(const DateFormatter&) = delete;

    // A Unicode date pattern ("MM/dd/yyyy hh:mm a"); replaces any styles.
    void setDateFormat(std::string pattern);
    // The pattern in use: the one set, or the one the styles give in this locale.
    std::string dateFormat() const;
    // The locale's own format for the date and time parts; setting a style replaces the pattern.
    void setDateStyle(DateStyle style);
    void setTimeStyle(DateStyle style);
    // A locale identifier ("en_US_POSIX" for fixed machine formats).
    void setLocale(std::string identifier);
    // A zone name; an unknown one reads as GMT.
    void setTimeZone(std::string name);
    const std::string& locale() const { return locale_; }
    const std::string& timeZone() const { return timeZone_; }

    // "" when the formatter has neither a format nor a style.
    std::string stringFromDate(double secondsSince1970) const;
    // Strict: the whole text must match the format and name a real date; std::nullopt otherwise.
    std::optional<double> dateFromString(std::string_view text) const;

    struct Compiled;

private:
    Compiled* compiled() const;   // called with mutex_ held
    void changed();

    std::string pattern_;
    DateStyle dateStyle_ = DateStyle::None;
    DateStyle timeStyle_ = DateStyle::None;
    bool usesStyles_ = false;
    std::string locale_;
    std::string timeZone_;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<Compiled> compiled_;
};

// Fields of a date in a zone. weekday: 1 = Sunday ... 7 = Saturday (ignored when making a date).
struct DateComponents {
    int year = 1970;
    int month = 1;    // 1 ... 12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;
    bool operator==(const DateComponents&) const = default;
};

class Calendar {
public:
    // The Gregorian calendar in a zone; the device's zone when none is given.
    explicit Calendar(std::string timeZone = TimeZone::defaultName());
    ~Calendar();
    Calendar(const Calendar&) = delete;
    Calendar& operator=(const Calendar&) = delete;

    const std::string& timeZone() const { return timeZone_; }
    DateComponents components(double date) const;
    // Out-of-range fields roll over (month 13 is January of the next year); std::nullopt when
    // the fields cannot be turned into a date at all.
    std::optional<double> dateFromComponents(const DateComponents& components) const;
    // The first moment of the date's day in this zone.
    double startOfDay(double date) const;
    bool isDateInSameDayAsDate(double a, double b) const;

    struct Compiled;

private:
    std::string timeZone_;
    mutable std::mutex mutex_;
    std::unique_ptr<Compiled> compiled_;
};

}  // namespace fnd

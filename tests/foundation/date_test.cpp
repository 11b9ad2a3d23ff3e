/*
 * Checks date formatting, parsing and calendar arithmetic around two fixed instants, held as
 * seconds since 1970 GMT. Formatters and calendars start from the device's locale and zone, which
 * some tests change before making one, while others set both explicitly. Parsing gives an optional
 * that is empty when the text does not fit the pattern.
 */
#include "platform/foundation/Date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace fnd {
namespace {

// 2026-03-15 18:30:00 GMT: a week after New York moved to daylight time.
constexpr double kSunday = 1773599400;
// 2026-03-08 07:00:00 GMT: 02:00 EST becomes 03:00 EDT.
constexpr double kSpringForward = 1772953200;
// UTF-8 for U+202F; it is not equal to an ordinary space, so expected texts must be built with it.
const std::string kNarrowSpace = "\xE2\x80\xAF";   // before AM/PM in the locale's own styles

TEST(Date, DeviceDefaults) {
    EXPECT_EQ(Locale::current(), "en_US");
    EXPECT_EQ(TimeZone::defaultName(), "GMT");
    DateFormatter f;
    EXPECT_EQ(f.locale(), "en_US");
    EXPECT_EQ(f.timeZone(), "GMT");
    EXPECT_EQ(f.stringFromDate(kSunday), "");   // no format, no style
    // With neither a pattern nor a style there is nothing to read the text against.
    EXPECT_FALSE(f.dateFromString("03/15/2026"));
    EXPECT_TRUE(TimeZone::isKnown("America/New_York"));
    EXPECT_FALSE(TimeZone::isKnown("Mars/Olympus"));
}

TEST(Date, SameInstantInTwoZones) {
    // readsBack is false for a pattern such as HH:mm, whose text carries no date and so can't lead
    // back to kSunday.
    struct Case { const char* zone; const char* pattern; const char* text; bool readsBack = true; };
    const Case cases[] = {
        {"GMT", "yyyy-MM-dd HH:mm:ss zzz", "2026-03-15 18:30:00 GMT"},
        {"America/New_York", "yyyy-MM-dd HH:mm:ss zzz", "2026-03-15 14:30:00 EDT"},
        {"GMT", "MM/dd/yyyy hh:mm:ss aa z", "03/15/2026 06:30:00 PM GMT"},
        {"America/New_York", "MM/dd/yyyy hh:mm:ss aa z", "03/15/2026 02:30:00 PM EDT"},
        {"America/New_York", "yyyy-MM-dd'T'HH:mm:ss.SSSZZZZ", "2026-03-15T14:30:00.000GMT-04:00"},
        {"Mars/Olympus", "HH:mm", "18:30", false},   // an unknown zone reads as GMT
    };
    for (const auto& c : cases) {
        DateFormatter f;
        f.setTimeZone(c.zone);
        f.setDateFormat(c.pattern);
        EXPECT_EQ(f.stringFromDate(kSunday), c.text) << c.zone;
        // Exact equality of doubles holds here because kSunday is a whole second and each pattern
        // read back includes seconds.
        if (c.readsBack) EXPECT_EQ(f.dateFromString(c.text), kSunday) << c.text;
    }
    // The device zone is taken when the formatter is made.
    TimeZone::setDefault("America/New_York");
    DateFormatter device;
    device.setDateFormat("HH:mm z");
    // 18:30 GMT less the four hours of daylight time.
    EXPECT_EQ(device.stringFromDate(kSunday), "14:30 EDT");
    // A text naming its zone is read in that zone, whatever the formatter's.
    device.setDateFormat("MM/dd/yyyy hh:mm:ss aa z");
    // Read as New York time, the same 06:30 PM would land four hours later, at 22:30 GMT.
    EXPECT_EQ(device.dateFromString("03/15/2026 06:30:00 PM GMT"), kSunday);
}

TEST(Date, FixedFormatsParseInAnyDeviceLanguage) {
    // Set before the formatter is made, so that it takes Japanese as its locale; the English "PM"
    // is then not a marker it accepts.
    Locale::setCurrent("ja_JP");
    DateFormatter deviceLocale;
    deviceLocale.setDateFormat("MM/dd/yyyy hh:mm a");
    EXPECT_FALSE(deviceLocale.dateFromString("03/15/2026 06:30 PM"));

    struct Case { const char* pattern; const char* text; std::optional<double> date; };
    // The refused rows show that parsing is not lenient: trailing text, 30 February, month 13, a
    // 24-hour time without its AM/PM, empty text and invalid UTF-8 give no date at all, with
    // nothing rolled over or guessed.
    const Case cases[] = {
        {"MM/dd/yyyy hh:mm a", "03/15/2026 06:30 PM", kSunday},
        {"MM/dd/yy hh:mm a", "03/15/26 06:30 PM", kSunday},
        {"MM/dd/yy hh:mm a", "03/15/49 06:30 PM", 2499445800.0},   // two-digit years are 1950...2049
        {"MM/dd/yy hh:mm a", "03/15/50 06:30 PM", -624778200.0},
        {"yyyy/MM/dd hh:mm:ss a", "2026/03/15 06:30:00 PM", kSunday},
        {"MM/dd/yyyy hh:mm a", "03/15/2026 06:30 PM trailing", std::nullopt},
        {"MM/dd/yyyy hh:mm a", "02/30/2026 06:30 PM", std::nullopt},
        {"MM/dd/yyyy hh:mm a", "03/15/2026 18:30", std::nullopt},
        {"MM/dd/yyyy hh:mm a", "13/01/2026 06:30 PM", std::nullopt},
        {"MM/dd/yyyy hh:mm a", "", std::nullopt},
        {"MM/dd/yyyy hh:mm a", "\xFF\xFE", std::nullopt},
    };
    for (const auto& c : cases) {
        DateFormatter f;
        // The explicit locale is what makes these rows independent of the Japanese device setting
        // above.
        f.setLocale("en_US_POSIX");
        f.setTimeZone("GMT");
        f.setDateFormat(c.pattern);
        EXPECT_EQ(f.dateFromString(c.text), c.date) << c.text;
    }
}

TEST(Date, LocaleStyles) {
    struct Case { const char* locale; DateStyle date, time; std::string text; };
    // Every row formats 18:30 GMT in New York, hence 2:30 PM or 14:30. None leaves out its half
    // together with the separator, and None for both gives an empty text.
    const Case cases[] = {
        {"en_US", DateStyle::Short, DateStyle::Full, "3/15/26, 2:30:00" + kNarrowSpace + "PM Eastern Daylight Time"},
        {"en_US", DateStyle::Short, DateStyle::None, "3/15/26"},
        {"en_US", DateStyle::None, DateStyle::Short, "2:30" + kNarrowSpace + "PM"},
        {"en_US", DateStyle::Full, DateStyle::None, "Sunday, March 15, 2026"},
        {"en_US", DateStyle::Medium, DateStyle::Medium, "Mar 15, 2026, 2:30:00" + kNarrowSpace + "PM"},
        {"de_DE", DateStyle::Short, DateStyle::Short, "15.03.26, 14:30"},
        {"en_US", DateStyle::None, DateStyle::None, ""},
    };
    for (const auto& c : cases) {
        DateFormatter f;
        f.setLocale(c.locale);
        f.setTimeZone("America/New_York");
        f.setDateStyle(c.date);
        f.setTimeStyle(c.time);
        EXPECT_EQ(f.stringFromDate(kSunday), c.text) << c.locale;
    }
    // A pattern set after the styles replaces them, and the other way round.
    DateFormatter f;
    f.setLocale("en_US");
    f.setTimeZone("GMT");
    f.setDateStyle(DateStyle::Short);
    EXPECT_EQ(f.dateFormat(), "M/d/yy");
    f.setDateFormat("yyyy");
    EXPECT_EQ(f.stringFromDate(kSunday), "2026");
    // Setting only the time style drops the "yyyy" pattern, yet the Short date style set earlier
    // still counts, so both date and time appear.
    f.setTimeStyle(DateStyle::Short);
    EXPECT_EQ(f.stringFromDate(kSunday), "3/15/26, 6:30" + kNarrowSpace + "PM");
}

TEST(Calendar, FieldsAcrossADaylightSavingChange) {
    Calendar ny("America/New_York");
    struct Case { double date; DateComponents fields; };
    // Fields run year, month, day, hour, minute, second, weekday, with Sunday as 1. The first two
    // rows are one second apart but go from 1:59:59 to 3:00:00.
    const Case cases[] = {
        {kSpringForward - 1, {2026, 3, 8, 1, 59, 59, 1}},
        {kSpringForward, {2026, 3, 8, 3, 0, 0, 1}},
        {kSunday, {2026, 3, 15, 14, 30, 0, 1}},
        {kSunday + 86400.75, {2026, 3, 16, 14, 30, 0, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ny.components(c.date), c.fields) << c.date;
        // Components hold whole seconds, so the .75 in the last row is lost on the way back and
        // the expected value is rounded down.
        EXPECT_EQ(ny.dateFromComponents(c.fields), std::floor(c.date)) << c.date;
    }
    // The day of the change is 23 hours long.
    double start = ny.startOfDay(kSpringForward + 3600);
    // Midnight was 05:00 GMT, two real hours before the change. The instant asked about reads 4:00
    // on the clock though only three hours have passed, so subtracting the clock time would miss
    // midnight by an hour.
    EXPECT_EQ(start, kSpringForward - 2 * 3600);
    EXPECT_EQ(ny.startOfDay(kSpringForward + 86400) - start, 23 * 3600);
    // A wall time the change skips reads as the hour after; out-of-range fields roll over.
    EXPECT_EQ(ny.dateFromComponents({2026, 3, 8, 2, 30, 0, 0}), kSpringForward + 1800);
    // Month 15 of 2025 rolls over to March 2026. The weekday is given as 0 here and does not
    // affect the result.
    EXPECT_EQ(ny.dateFromComponents({2025, 15, 8, 3, 0, 0, 0}), kSpringForward);

    // 23:00 in New York on the 14th is already the 15th in GMT.
    Calendar gmt("GMT");
    // 15.5 hours before 18:30 GMT is 03:00 GMT on the 15th, which is 23:00 on the 14th in New
    // York.
    double lateOn14th = kSunday - 15.5 * 3600;
    EXPECT_TRUE(ny.isDateInSameDayAsDate(lateOn14th, ny.startOfDay(lateOn14th)));
    // The same two instants fall on different days in New York and on one day in GMT, so the
    // answer depends on the calendar's zone.
    EXPECT_FALSE(ny.isDateInSameDayAsDate(lateOn14th, kSunday));
    EXPECT_TRUE(gmt.isDateInSameDayAsDate(lateOn14th, kSunday));
    EXPECT_EQ(gmt.components(lateOn14th).hour, 3);

    TimeZone::setDefault("America/New_York");
    // A calendar made without a zone takes the device default, as a formatter does.
    EXPECT_EQ(Calendar().timeZone(), "America/New_York");
}

}  // namespace
}  // namespace fnd

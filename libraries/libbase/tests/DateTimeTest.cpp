/*
 * Tests the calendar type DateTime and its conversions to and from Timestamp. It covers
 * construction from out-of-range fields in UTC, a fixed offset or the host's local zone,
 * normalisation checked against the C library, strftime-like formatting, range errors and round
 * trips through a point in time. Local-time tests install a TZ rule with ScopedTimezone, so
 * results do not depend on the machine's own zone. The helper fields() joins every broken-down
 * field, weekday, day of year, offset and zone name into one string, so one comparison checks them
 * all. The BuildInfo constants are checked here as well.
 */
#include "libbase/DateTime.h"

#include "libbase/BuildInfo.h"
#include "libbase/DateTimeError.h"
#include "libbase/Timestamp.h"
#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <unistd.h>

using namespace tamrix;
using base::DateTime;
using base::Timezone;

namespace {

// Central European rules without the zone database.
const char* const BERLIN = "CET-1CEST,M3.5.0,M10.5.0/3";

// Sets TZ for one test and restores it afterwards.
class ScopedTimezone {
public:
    // The old value is copied into m_old before setenv, because a later setenv may invalidate the
    // pointer that getenv returned. tzset makes the C library re-read TZ now; without it, local
    // conversions could keep using the previous zone's rules.
    explicit ScopedTimezone(const char* tz)
    {
        const char* old = std::getenv("TZ");
        m_hadOld = old != 0;
        if (m_hadOld)
            m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    // Restores TZ, or removes it if it was unset before, and calls tzset again so later tests see
    // the host's original zone.
    ~ScopedTimezone()
    {
        if (m_hadOld)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells an unset TZ apart from a set one, which m_old alone cannot do.
    bool m_hadOld;
    std::string m_old;
};

// Renders every checked field as one string, e.g. "2012-03-01 00:00:00 wd4 yd61 0 UTC". That is
// the date and time in whole seconds, the weekday with Sunday as 0, the day of year counted from
// 1, the offset in seconds east of UTC and the zone name.
std::string fields(const DateTime& dt)
{
    return dt.format("%Y-%m-%d %H:%M:%S") + " wd" + std::to_string(dt.weekday) + " yd" +
           std::to_string(dt.yearday) + " " + std::to_string(dt.offset) + " " + dt.zone;
}

// Formats a time_t as UTC with the C library; this is the reference that DateTime output is
// compared against.
std::string strftimeUtc(time_t t, const char* pattern)
{
    struct tm tm;
    gmtime_r(&t, &tm);
    char buffer[128];
    strftime(buffer, sizeof(buffer), pattern, &tm);
    return buffer;
}

} // namespace

// The epoch fell on a Thursday, hence wd4, and the default value has no fractional second.
TEST(DateTimeTest, DefaultIsTheEpoch)
{
    EXPECT_EQ("1970-01-01 00:00:00 wd4 yd1 0 UTC", fields(DateTime()));
    EXPECT_EQ(0.0f, DateTime().second);
}

// Each row gives fields outside their usual ranges, and the excess carries into the next larger
// unit. For example, month -13 of 2012 is 14 months before January 2012, which is November 2010.
// Likewise 75 seconds after 09:03 gives 09:04:15, and day 0 of March 2012 gives 29 February.
TEST(DateTimeTest, FieldsCarryOverInUtc)
{
    struct Case {
        int year, month, day, hour, minute;
        double seconds;
        const char* expected;
    } cases[] = {
        {2012, 2, 30, 0, 0, 0, "2012-03-01 00:00:00 wd4 yd61 0 UTC"},
        {2011, 13, 1, 0, 0, 0, "2012-01-01 00:00:00 wd0 yd1 0 UTC"},
        {2012, 0, 1, 0, 0, 0, "2011-12-01 00:00:00 wd4 yd335 0 UTC"},
        {2012, -13, 1, 0, 0, 0, "2010-11-01 00:00:00 wd1 yd305 0 UTC"},
        {2012, 3, 0, 0, 0, 0, "2012-02-29 00:00:00 wd3 yd60 0 UTC"},
        {2012, 7, 5, 9, 3, 75, "2012-07-05 09:04:15 wd4 yd187 0 UTC"},
        {2012, 12, 31, 23, 59, 60, "2013-01-01 00:00:00 wd2 yd1 0 UTC"},
        {2012, 1, 1, -1, 0, 0, "2011-12-31 23:00:00 wd6 yd365 0 UTC"},
        {1970, 1, 1, 0, 0, -1, "1969-12-31 23:59:59 wd3 yd365 0 UTC"},
        {1900, 2, 29, 0, 0, 0, "1900-03-01 00:00:00 wd4 yd60 0 UTC"},
        {2000, 2, 29, 0, 0, 0, "2000-02-29 00:00:00 wd2 yd60 0 UTC"},
        {1, 1, 1, 0, 0, 0, "1-01-01 00:00:00 wd1 yd1 0 UTC"},
    };
    // The streamed date names the failing row, since the expected string alone does not show the
    // input.
    for (const Case& c : cases) {
        const DateTime dt(c.year, c.month, c.day, c.hour, c.minute, c.seconds, Timezone::UTC);
        EXPECT_EQ(c.expected, fields(dt)) << c.year << "-" << c.month << "-" << c.day;
    }
    // The overload without a time of day starts at midnight and normalises the same way.
    EXPECT_EQ("2012-03-01 00:00:00 wd4 yd61 0 UTC", fields(DateTime(2012, 2, 30, Timezone::UTC)));
    // Every kind but LOCAL is UTC.
    EXPECT_EQ("2012-03-01 00:00:00 wd4 yd61 0 UTC", fields(DateTime(2012, 2, 30, Timezone(7))));
}

// Compares with timegm over random inputs, including years before year 1 and seconds across the
// full int range, so carries of up to about 68 years are exercised. The fixed seed keeps every run
// on the same 20000 cases.
TEST(DateTimeTest, UtcNormalisationAgreesWithTheCLibrary)
{
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> years(-3000, 12000), months(-30, 30), days(-400, 400);
    std::uniform_int_distribution<int> seconds(INT_MIN, INT_MAX);
    for (int i = 0; i < 20000; ++i) {
        struct tm tm = {};
        tm.tm_year = years(random) - 1900;
        tm.tm_mon = months(random);
        tm.tm_mday = days(random);
        tm.tm_sec = seconds(random);
        // The DateTime is built before timegm runs, because timegm normalises tm in place and
        // fills tm_yday; built afterwards it would receive fields already in range.
        const DateTime dt(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0, 0, tm.tm_sec,
                          Timezone::UTC);
        const time_t t = timegm(&tm);
        // tm_yday counts from 0, so one is added to match fields(). ASSERT stops at the first
        // mismatch instead of reporting thousands.
        ASSERT_EQ(strftimeUtc(t, "%Y-%m-%d %H:%M:%S wd%w yd") + std::to_string(tm.tm_yday + 1) +
                      " 0 UTC",
                  fields(dt))
            << "seconds " << t;
    }
}

// Hour 24 carries into the next day, and the 19800-second offset of five and a half hours is kept
// together with the given name.
TEST(DateTimeTest, FixedOffsetKeepsNameAndOffset)
{
    const DateTime dt(2012, 7, 5, 24, 30, 0, "IST", 19800);
    EXPECT_EQ("2012-07-06 00:30:00 wd5 yd188 19800 IST", fields(dt));
}

// Even with the host set to Berlin rules, UTC and fixed-offset construction must not go through
// local conversion; otherwise 02:30 would be shifted.
TEST(DateTimeTest, UtcAndFixedOffsetIgnoreTheHostsDaylightSavingGap)
{
    const ScopedTimezone tz(BERLIN);
    // 02:30 on that day does not exist in Berlin, but it does in UTC.
    EXPECT_EQ("2012-03-25 02:30:00 wd0 yd85 0 UTC",
              fields(DateTime(2012, 3, 25, 2, 30, 0, Timezone::UTC)));
    EXPECT_EQ("2012-03-25 02:30:00 wd0 yd85 3600 X",
              fields(DateTime(2012, 3, 25, 2, 30, 0, "X", 3600)));
    // %s is the UTC count of seconds since the epoch, so 02:30 UTC on that day is 1332642600.
    EXPECT_EQ("2012-03-25 02:30:00 1332642600",
              DateTime(2012, 3, 25, 2, 30, 0, Timezone::UTC).format("%Y-%m-%d %H:%M:%S %s"));
}

// LOCAL takes its offset and zone name from the host's rules for that date: one hour east in
// January, two in July.
TEST(DateTimeTest, LocalTimeFollowsTheHostsRules)
{
    const ScopedTimezone tz(BERLIN);
    EXPECT_EQ("2012-01-15 12:00:00 wd0 yd15 3600 CET",
              fields(DateTime(2012, 1, 15, 12, 0, 0, Timezone::LOCAL)));
    EXPECT_EQ("2012-07-15 12:00:00 wd0 yd197 7200 CEST",
              fields(DateTime(2012, 7, 15, 12, 0, 0, Timezone::LOCAL)));
    EXPECT_EQ("2012-07-15 00:00:00 wd0 yd197 7200 CEST",
              fields(DateTime(2012, 7, 15, Timezone::LOCAL)));
    // The gap moves as the system moves it.
    EXPECT_EQ("2012-03-25 03:30:00 wd0 yd85 7200 CEST",
              fields(DateTime(2012, 3, 25, 2, 30, 0, Timezone::LOCAL)));
    // %s stays the UTC count: 14:00 CEST is 12:00 UTC, which is 1341446400 plus 10 days plus 12
    // hours, giving 1342353600.
    EXPECT_EQ("2012-07-15 14:00:00 +0200 CEST 1342353600",
              DateTime(2012, 7, 15, 14, 0, 0, Timezone::LOCAL).format("%Y-%m-%d %H:%M:%S %z %Z %s"));
}

// Needs the system zone database, so where the Moscow file cannot be read the test is skipped
// instead of failing.
TEST(DateTimeTest, LocalOffsetIsTheOneInForceThen)
{
    if (access("/usr/share/zoneinfo/Europe/Moscow", R_OK) != 0)
        GTEST_SKIP() << "no zone database";
    const ScopedTimezone tz("Europe/Moscow");
    // Moscow kept +4 hours all year from 2011 to 2014; its standard offset
    // today is +3.
    EXPECT_EQ(14400, DateTime(2012, 1, 15, 12, 0, 0, Timezone::LOCAL).offset);
    EXPECT_EQ(10800, DateTime(2020, 1, 15, 12, 0, 0, Timezone::LOCAL).offset);
}

// Seconds outside the int range, such as 3e9, are refused with an OutOfRangeException that names
// the direction. This holds for UTC, LOCAL and a fixed offset alike.
TEST(DateTimeTest, SecondsOutOfRange)
{
    struct Case {
        double seconds;
        const char* message;
    } cases[] = {
        {1e39, "numeric overflow"},
        {-1e39, "numeric underflow"},
        {3e9, "numeric overflow"},
        {-3e9, "numeric underflow"},
    };
    for (const Case& c : cases) {
        for (const Timezone zone : {Timezone(Timezone::UTC), Timezone(Timezone::LOCAL)}) {
            try {
                DateTime(2012, 1, 1, 0, 0, c.seconds, zone);
                ADD_FAILURE() << c.seconds;
            } catch (const debug::OutOfRangeException& e) {
                EXPECT_EQ(c.message, e.message());
            }
        }
        try {
            DateTime(2012, 1, 1, 0, 0, c.seconds, "UTC", 0);
            ADD_FAILURE() << c.seconds;
        } catch (const debug::OutOfRangeException& e) {
            EXPECT_EQ(c.message, e.message());
        }
    }
}

// Year INT_MAX with month 13 would carry into a year past INT_MAX and is refused as a
// DateTimeError, as is the step below INT_MIN. The last day of year INT_MAX still fits.
TEST(DateTimeTest, UnrepresentableDatesAreInvalid)
{
    for (const Timezone zone : {Timezone(Timezone::UTC), Timezone(Timezone::LOCAL)}) {
        try {
            DateTime(INT_MAX, 13, 1, zone);
            ADD_FAILURE();
        } catch (const base::DateTimeError& e) {
            // The reason appears quoted after the generic prefix, in the form shown in
            // ErrorMessages.
            EXPECT_EQ("Invalid datetime: 'Invalid datetime'", e.message());
        }
        EXPECT_THROW(DateTime(INT_MIN, -1, 1, zone), base::DateTimeError);
    }
    EXPECT_THROW(DateTime(INT_MAX, 12, 32, 0, 0, 0, "UTC", 0), base::DateTimeError);
    EXPECT_EQ(INT_MAX, DateTime(INT_MAX, 12, 31, Timezone::UTC).year);
}

// Without a reason, DateTimeError gives the bare message; with one, it quotes the reason after a
// colon. It is an InvalidArgumentException, so a handler for that also catches date errors.
TEST(DateTimeTest, ErrorMessages)
{
    EXPECT_EQ("Invalid datetime", base::DateTimeError(__FILE__, __LINE__).message());
    EXPECT_EQ("Invalid datetime: 'Not enough digits'",
              base::DateTimeError("Not enough digits", __FILE__, __LINE__).message());
    const base::DateTimeError e(__FILE__, __LINE__);
    EXPECT_NE(nullptr, dynamic_cast<const debug::InvalidArgumentException*>(&e));
}

// Checks every format directive against one fixed UTC time, plus text that is not a directive. %f
// prints the fraction in milliseconds, and a digit between % and f sets the number of digits; any
// width above six still gives six. %q is seconds since the epoch with three decimals. %Q counts
// 100-nanosecond ticks since 1601-01-01, here (1341478987.25 + 11644473600) times ten million.
// Unknown directives, widths and a trailing % are copied unchanged.
TEST(DateTimeTest, FormatsEveryDirective)
{
    // A Thursday.
    const DateTime dt(2012, 7, 5, 9, 3, 7.25, Timezone::UTC);
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"%Y-%m-%d %H:%M:%S", "2012-07-05 09:03:07"},
        {"%%", "%"},
        {"%a %A %b %B", "Thu Thursday Jul July"},
        {"%c", "Thu Jul 05 09:03:07 2012"},
        {"%I %p", "09 AM"},
        {"%j", "187"},
        {"%U %W %w", "27 27 4"},
        {"%x|%X", "07/05/12|09:03:07"},
        {"%y", "12"},
        {"%z %Z", "+0000 UTC"},
        {"%f", "250"},
        {"%0f|%2f|%6f|%9f", "|25|250000|250000"},
        {"%s", "1341478987"},
        {"%q", "1341478987.250"},
        {"%Q", "129859525872500000"},
        // Outside the table.
        {"%e %5x %", "%e %5x %"},
        {"a%", "a%"},
        {"%7", "%7"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, dt.format(c.pattern)) << c.pattern;
}

// For local time, %z, %Z and the epoch counts use the offset in force on that date: two hours east
// in July, one in December.
TEST(DateTimeTest, FormatsLocalTime)
{
    const ScopedTimezone tz(BERLIN);
    const DateTime summer(2012, 7, 5, 9, 3, 7.5, Timezone::LOCAL);
    EXPECT_EQ("Thu, 05 Jul 2012 09:03:07 +0200 CEST 500",
              summer.format("%a, %d %b %Y %H:%M:%S %z %Z %f"));
    EXPECT_EQ("1341471787 1341471787.500 129859453875000000", summer.format("%s %q %Q"));
    // The last second of 2012 shows day 366 of a leap year and 11 PM in the twelve-hour form.
    const DateTime winter(2012, 12, 31, 23, 59, 59, Timezone::LOCAL);
    EXPECT_EQ("Mon Dec 31 23:59:59 2012 +0100 CET 366 53 53 1 11 PM",
              winter.format("%c %z %Z %j %U %W %w %I %p"));
    EXPECT_EQ("1356994799", winter.format("%s"));
}

// Midnight and noon both print as 12 and differ only by AM or PM; other hours print modulo 12 with
// two digits.
TEST(DateTimeTest, TwelveHourClock)
{
    struct Case {
        int hour;
        const char* expected;
    } cases[] = {{0, "12 AM"}, {1, "01 AM"}, {11, "11 AM"}, {12, "12 PM"}, {13, "01 PM"},
                 {23, "11 PM"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, DateTime(2012, 7, 5, c.hour, 30, 0, Timezone::UTC).format("%I %p"));
}

// %z prints the sign, hours and minutes of the offset. -59 seconds is less than a minute, so the
// digits truncate to 0000 but the minus sign stays.
TEST(DateTimeTest, Offsets)
{
    EXPECT_EQ("-0530", DateTime(2012, 7, 5, 0, 0, 0, "X", -19800).format("%z"));
    EXPECT_EQ("+0545", DateTime(2012, 7, 5, 0, 0, 0, "X", 20700).format("%z"));
    EXPECT_EQ("-0000", DateTime(2012, 7, 5, 0, 0, 0, "X", -59).format("%z"));
    // The epoch count is the UTC one.
    EXPECT_EQ("1341446400", DateTime(2012, 7, 5, 0, 0, 0, "X", 0).format("%s"));
    // A negative offset lies behind UTC, so its local midnight comes 19800 seconds later in the
    // UTC count: 1341446400 + 19800.
    EXPECT_EQ("1341466200", DateTime(2012, 7, 5, 0, 0, 0, "X", -19800).format("%s"));
}

// Epoch counts are not limited to 32 bits: 2040 lies past 2^31 seconds. Before 1970 the count is
// negative, and %s rounds -0.5 down to -1.
TEST(DateTimeTest, EpochCountsBeyond2038AndBefore1970)
{
    EXPECT_EQ("2208988800", DateTime(2040, 1, 1, Timezone::UTC).format("%s"));
    EXPECT_EQ("-1 -0.500", DateTime(1969, 12, 31, 23, 59, 59.5, Timezone::UTC).format("%s %q"));
    // %Q is 0 at its own origin and cannot go below it.
    EXPECT_EQ("0", DateTime(1601, 1, 1, Timezone::UTC).format("%Q"));
    try {
        DateTime(1600, 12, 31, 23, 59, 59, Timezone::UTC).format("%Q");
        ADD_FAILURE();
    } catch (const debug::OutOfRangeException& e) {
        EXPECT_EQ("numeric underflow", e.message());
    }
}

TEST(DateTimeTest, Fractions)
{
    // 0.9996 would round up to the next second with three decimals: the
    // seconds cannot carry, so the fraction stays below 1 rather than
    // putting the time a second early.
    EXPECT_EQ("07 999 9996", DateTime(2012, 1, 1, 0, 0, 7.9996, Timezone::UTC).format("%S %f %4f"));
    // Converting a Timestamp to a DateTime truncates the same way: 1700000000.9996 shows .999, not
    // the next second.
    EXPECT_EQ("2023-11-14 22:13:20.999",
              base::Timestamp(1700000000.9996).toDateTime(Timezone::UTC).format("%Y-%m-%d %H:%M:%S.%f"));
    EXPECT_EQ("20 5", base::Timestamp(1700000000.5).toDateTime(Timezone::UTC).format("%S %1f"));
    // The fraction of a negative argument is taken from the second before.
    EXPECT_EQ("59 750", DateTime(2012, 1, 1, 0, 0, -0.25, Timezone::UTC).format("%S %f"));
    // A fraction just below 1 never makes a 60th second.
    const DateTime late(2012, 1, 1, 0, 0, 59.9999999, Timezone::UTC);
    EXPECT_LT(late.second, 60.0f);
    // Since second is a float, the check above shows it was held below 60 after narrowing; the
    // formatted minute and second stay at 00:59.
    EXPECT_EQ("00:59 999", late.format("%M:%S %f"));
}

TEST(DateTimeTest, WeekNumbersAgreeWithTheCLibrary)
{
    // 2011 to 2013 start on Saturday, Sunday and Tuesday.
    for (time_t t = 1293840000; t < 1388534400; t += 86400) {
        // Both sides format the same day, so the names, week numbers, two-digit year and the %x
        // and %X forms are compared in one string.
        const std::string expected = strftimeUtc(t, "%a %A %b %B %d %j %U %W %w %y %x %X");
        // Building from 1970-01-01 plus t seconds relies on the seconds carry tested above to
        // reach each day.
        const DateTime dt(1970, 1, 1, 0, 0, static_cast<double>(t), Timezone::UTC);
        ASSERT_EQ(expected, dt.format("%a %A %b %B %d %j %U %W %w %y %x %X"));
    }
    const DateTime sunday(2012, 1, 1, Timezone::UTC);
    // With weeks starting on Sunday, 2012-01-01 (a Sunday) is in week 1. With Monday starts it
    // comes before the first Monday and is in week 0, matching %U and %W.
    EXPECT_EQ(1, sunday.week(base::SUNDAY));
    EXPECT_EQ(0, sunday.week(base::MONDAY));
}

// Leap years follow the Gregorian rule: divisible by 4, except centuries not divisible by 400. So
// 1900 is not a leap year and 2000 is.
TEST(DateTimeTest, CalendarTables)
{
    EXPECT_TRUE(DateTime::isLeapYear(2000));
    EXPECT_TRUE(DateTime::isLeapYear(2012));
    EXPECT_FALSE(DateTime::isLeapYear(1900));
    EXPECT_FALSE(DateTime::isLeapYear(2013));
    EXPECT_EQ(29, DateTime::daysInMonth(2012, 2));
    EXPECT_EQ(28, DateTime::daysInMonth(1900, 2));
    EXPECT_EQ(30, DateTime::daysInMonth(2013, 4));
    EXPECT_EQ(31, DateTime::daysInMonth(2013, 12));
}

// Only the shape of COMPILATION_TIME is checked: 20 characters, with colons at positions 14 and 17
// as in the pattern.
TEST(BuildInfoTest, ConstantsAreSet)
{
    EXPECT_STRNE("", base::COMPILER_NAME);
    EXPECT_STRNE("", base::COMPILER_VERSION);
    // "Mmm dd yyyy hh:mm:ss"
    const std::string time = base::COMPILATION_TIME;
    ASSERT_EQ(20u, time.size());
    EXPECT_EQ(':', time[14]);
    EXPECT_EQ(':', time[17]);
}

// Each DateTime maps to the UTC seconds of the same instant, which is the local fields minus the
// offset. For example, 09:03:07.25 at IST +19800 is 1341478987.25 - 19800 = 1341459187.25. Exact
// double equality works because quarter and half seconds are exact in binary.
TEST(DateTimeTimestampTest, PointsInTime)
{
    const ScopedTimezone tz(BERLIN);
    struct Case {
        DateTime dt;
        double seconds;
    } cases[] = {
        {DateTime(2012, 7, 5, 9, 3, 7.25, Timezone::UTC), 1341478987.25},
        {DateTime(2012, 7, 5, 9, 3, 7.25, "IST", 19800), 1341459187.25},
        {DateTime(2012, 7, 5, 9, 3, 7.25, "X", -19800), 1341498787.25},
        {DateTime(2012, 7, 5, 9, 3, 7.25, Timezone::LOCAL), 1341471787.25},
        {DateTime(2012, 1, 5, 9, 3, 7.25, Timezone::LOCAL), 1325750587.25},
        // Inside Berlin's daylight-saving gap, which UTC does not have.
        {DateTime(2012, 3, 25, 2, 30, 0, Timezone::UTC), 1332642600},
        {DateTime(2040, 1, 1, Timezone::UTC), 2208988800.0},
        {DateTime(1969, 12, 31, 23, 59, 59.5, Timezone::UTC), -0.5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.seconds, base::Timestamp(c.dt).seconds()) << fields(c.dt);
}

// Converting to a Timestamp and back into the same zone restores every field and also the
// fractional second.
TEST(DateTimeTimestampTest, RoundTripsKeepTheFields)
{
    const ScopedTimezone tz(BERLIN);
    struct Case {
        DateTime dt;
        Timezone zone;
    } cases[] = {
        {DateTime(2012, 7, 5, 9, 3, 7.25, Timezone::UTC), Timezone::UTC},
        {DateTime(2012, 3, 25, 2, 30, 0.5, Timezone::UTC), Timezone::UTC},
        {DateTime(1969, 12, 31, 23, 59, 59.5, Timezone::UTC), Timezone::UTC},
        {DateTime(2012, 7, 5, 9, 3, 7.25, Timezone::LOCAL), Timezone::LOCAL},
        {DateTime(2012, 12, 24, 18, 0, 59.75, Timezone::LOCAL), Timezone::LOCAL},
    };
    for (const Case& c : cases) {
        const DateTime back = base::Timestamp(c.dt).toDateTime(c.zone);
        EXPECT_EQ(fields(c.dt), fields(back));
        EXPECT_EQ(c.dt.second, back.second) << fields(c.dt);
    }
    const DateTime ist(2012, 7, 5, 9, 3, 7.25, "IST", 19800);
    const DateTime back = base::Timestamp(ist).toDateTime("IST", 19800);
    EXPECT_EQ(fields(ist), fields(back));
    EXPECT_EQ(ist.second, back.second);
}

// One instant broken down three ways: UTC, the local Berlin rules and a fixed offset.
// Timestamp::format shows it in UTC, hence +0000.
TEST(DateTimeTimestampTest, ConvertsIntoZones)
{
    const ScopedTimezone tz(BERLIN);
    const base::Timestamp t(1341478987.25);
    EXPECT_EQ("2012-07-05 09:03:07 wd4 yd187 0 UTC", fields(t.toDateTime(Timezone::UTC)));
    EXPECT_EQ(7.25f, t.toDateTime(Timezone::UTC).second);
    EXPECT_EQ("2012-07-05 11:03:07 wd4 yd187 7200 CEST", fields(t.toDateTime(Timezone::LOCAL)));
    EXPECT_EQ("2012-07-05 14:33:07 wd4 yd187 19800 IST", fields(t.toDateTime("IST", 19800)));
    EXPECT_EQ("2012-07-05 09:03:07.250 +0000", t.format("%Y-%m-%d %H:%M:%S.%f %z"));
    // Before the epoch the fraction belongs to the second before.
    EXPECT_EQ("1969-12-31 23:59:59.500", base::Timestamp(-0.5).format("%Y-%m-%d %H:%M:%S.%f"));
}

TEST(DateTimeTimestampTest, RepeatedLocalHourKeepsItsOffset)
{
    const ScopedTimezone tz(BERLIN);
    // 02:30 happens twice on 2012-10-28: in summer time, then in winter time.
    const base::Timestamp summer(1351384200), winter(1351387800);
    EXPECT_EQ("2012-10-28 02:30:00 wd0 yd302 7200 CEST", fields(summer.toDateTime(Timezone::LOCAL)));
    EXPECT_EQ("2012-10-28 02:30:00 wd0 yd302 3600 CET", fields(winter.toDateTime(Timezone::LOCAL)));
    EXPECT_EQ(summer, base::Timestamp(summer.toDateTime(Timezone::LOCAL)));
    EXPECT_EQ(winter, base::Timestamp(winter.toDateTime(Timezone::LOCAL)));
}

// 1e17 seconds reaches the breakdown step and fails its null check, while 1e30 is refused as out
// of range instead.
TEST(DateTimeTimestampTest, TimesThatCannotBeBrokenDown)
{
    try {
        base::Timestamp(1e17).toDateTime(Timezone::UTC);
        ADD_FAILURE();
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ("Assertion 'tm != 0' failed", e.message());
    }
    EXPECT_THROW(base::Timestamp(1e30).toDateTime(Timezone::UTC), debug::OutOfRangeException);
}

/*
 * Builds, normalises and prints calendar times. Fixed-zone times go through whole seconds since
 * 1970-01-01 UTC: secondsFromFields turns possibly out-of-range fields into that count, and
 * fieldsFromSeconds turns it back into a normalised date, so 2024-01-32 becomes 2024-02-01. Local
 * times go through mktime instead, which also supplies the offset and zone name. The fraction of a
 * second travels apart from the whole seconds and is put back as a float kept below the next
 * second. format() expands strftime-like directives plus %f, %Nf, %s, %q and %Q, and Timestamp's
 * calendar conversions here reuse the same constructors.
 */
#include "libbase/DateTime.h"

#include "libbase/Convert.h"
#include "libbase/DateTimeError.h"
#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace tamrix {
namespace base {

namespace {

const int64_t SECONDS_PER_DAY = 86400;
// From 1601-01-01 to 1970-01-01, the start of the 100-nanosecond count.
const uint64_t SECONDS_1601_TO_EPOCH = 11644473600ULL;
const uint64_t TICKS_PER_SECOND = 10000000ULL;
// The most decimals %Nf prints; a larger digit is cut down to this.
const uint32_t MAX_FRACTION_DECIMALS = 6;

// Division rounding toward minus infinity, not toward zero as in C++: floorDiv(-1, 86400) is -1,
// so one second before the epoch falls on 1969-12-31 where plain division would give day 0.
int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days from 1970-01-01 to a day of the proleptic Gregorian calendar, month
// 1 to 12 (the era arithmetic of the civil calendar: 400 years repeat).
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // Years are counted from March so the leap day ends the year; January and February therefore
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = floorDiv(year, 400);
    const int64_t yearOfEra = year - era * 400;
    // Days since March 1 of that year: March gives (0 + 2) / 5 = 0, January (index 10) gives (1530
    // + 2) / 5 = 306.
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 days make 400 years. 719468 is the day count of 1970-01-01 from 0000-03-01, so
    // daysFromCivil(1970, 1, 1) traces to 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// A normalised calendar reading: month 1 to 12, weekday 0 (Sunday) to 6, yearday counted from 1.
struct Fields {
    int64_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t weekday;
    int32_t yearday;
};

// The fields read as UTC; out-of-range values carry over into the next
// larger unit. No daylight saving takes part, so no time is skipped.
int64_t secondsFromFields(int64_t year, int64_t month, int64_t day, int64_t hour,
                          int64_t minute, int64_t second)
{
    // Months are folded into years first, so month 14 of 2023 becomes February 2024 and month 0
    // becomes December of the year before; day, hour, minute and second then simply add as counts.
    const int64_t months = year * 12 + (month - 1);
    const int64_t wholeYears = floorDiv(months, 12);
    const int64_t days = daysFromCivil(wholeYears, months - wholeYears * 12 + 1, 1) + day - 1;
    return days * SECONDS_PER_DAY + hour * 3600 + minute * 60 + second;
}

Fields fieldsFromSeconds(int64_t seconds)
{
    const int64_t days = floorDiv(seconds, SECONDS_PER_DAY);
    const int64_t secondOfDay = seconds - days * SECONDS_PER_DAY;

    // Shifts the day count to start at 0000-03-01, inverting the last step of daysFromCivil.
    const int64_t shifted = days + 719468;
    const int64_t era = floorDiv(shifted, 146097);
    const int64_t dayOfEra = shifted - era * 146097;
    // The year within the 400-year era, with the leap days of every 4th, 100th and 400th year
    // taken out before dividing by 365.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month counted from March (0 is March, 11 is February), mapped back to 1 to 12 on the next
    // line.
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;

    Fields f;
    // January and February close the March-based year, so they belong to the following calendar
    // year.
    f.year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    f.month = static_cast<int32_t>(month);
    f.day = static_cast<int32_t>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    f.hour = static_cast<int32_t>(secondOfDay / 3600);
    f.minute = static_cast<int32_t>(secondOfDay % 3600 / 60);
    f.second = static_cast<int32_t>(secondOfDay % 60);
    // 1970-01-01 was a Thursday.
    f.weekday = static_cast<int32_t>(days - floorDiv(days + 4, 7) * 7 + 4);
    f.yearday = static_cast<int32_t>(days - daysFromCivil(f.year, 1, 1) + 1);
    return f;
}

// The normalised year must fit 32 bits; carrying months or days can push it past that, which is a
// DateTimeError.
int32_t checkedYear(int64_t year)
{
    if (year < std::numeric_limits<int32_t>::min() || year > std::numeric_limits<int32_t>::max())
        throw DateTimeError("Invalid datetime", __FILE__, __LINE__);
    return static_cast<int32_t>(year);
}

// struct tm fields are int; year - 1900 and month - 1 are computed in 64 bits and checked before
// narrowing, so an extreme year cannot wrap.
int tmField(int64_t value)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw DateTimeError("Invalid datetime", __FILE__, __LINE__);
    return static_cast<int>(value);
}

// The whole seconds of a constructor argument, after the range checks.
int32_t wholeSeconds(double seconds)
{
    // This cast only checks range and its result is dropped: an infinity fails here. The next cast
    // throws for a NaN or seconds outside int32_t. floor makes -0.5 into -1 whole seconds with
    // fraction 0.5, never a negative fraction.
    numeric_cast<float>(seconds);
    return numeric_cast<int32_t>(std::floor(seconds));
}

// Whole seconds plus fraction as a float, kept below the next whole second:
// a fraction close to 1 would otherwise round up to a 60th second.
float secondField(int32_t whole, double fraction)
{
    // Example: whole 59 plus fraction 0.99999999 rounds to 60.0 as a float; the result is then the
    // float just below 60 instead.
    const float limit = static_cast<float>(whole) + 1.0f;
    const float value = static_cast<float>(whole + fraction);
    return value < limit ? value : std::nextafter(limit, 0.0f);
}

// Seconds since 1970-01-01 UTC as whole seconds and a fraction in [0, 1), so a large count does
// not eat the fraction's precision.
struct EpochTime {
    int64_t whole;
    double fraction;
};

// The point in time of a DateTime, read at its own offset.
EpochTime epochTime(const DateTime& dt)
{
    const double whole = std::floor(static_cast<double>(dt.second));
    const int32_t seconds = numeric_cast<int32_t>(whole);
    // The fields are read as UTC and the offset subtracted: 12:00 at offset 3600 is 11:00 UTC.
    return EpochTime{secondsFromFields(dt.year, dt.month, dt.day, dt.hour, dt.minute, seconds) -
                         dt.offset,
                     dt.second - whole};
}

const char* tableEntry(const char* const* table, int32_t size, int32_t index)
{
    TAMRIX_ASSERT(index >= 0 && index < size);
    return table[index];
}

std::string number(int64_t value, uint32_t width)
{
    return itostr<int64_t>(value, 10, width);
}

// The digits after "0." of the fraction printed with that many decimals,
// rounded; a fraction that would round up to the next second prints all
// nines instead, since the seconds before it are printed apart and cannot
// take the carry (zeros would put the time a second early).
std::string fractionDigits(double fraction, uint32_t decimals)
{
    // ftostr gives "0.500" for 0.5 with 3 decimals and "1.000" for 0.9996, whose leading 1 selects
    // the nines. With 0 decimals the text is just "0" or "1" and the result is empty either way.
    const std::string text = ftostr<double>(fraction, decimals, 0);
    if (text[0] != '0')
        return std::string(decimals, '9');
    return text.size() > 2 ? text.substr(2) : std::string();
}

double epochSeconds(const DateTime& dt)
{
    const EpochTime t = epochTime(dt);
    return static_cast<double>(t.whole) + t.fraction;
}

// Ticks of 100 nanoseconds since 1601-01-01 (%Q): whole seconds shifted by the 1601 offset, times
// ten million, plus the truncated fraction. Times before 1601 underflow.
std::string ticksSince1601(const EpochTime& t)
{
    if (t.whole < -static_cast<int64_t>(SECONDS_1601_TO_EPOCH))
        throw debug::OutOfRangeException("numeric underflow", __FILE__, __LINE__);
    const uint64_t seconds = static_cast<uint64_t>(t.whole) + SECONDS_1601_TO_EPOCH;
    const uint64_t fractionTicks = static_cast<uint64_t>(t.fraction * TICKS_PER_SECOND);
    // The bound is found by division before multiplying, so the product and sum never wrap past
    // uint64_t.
    if (seconds > (std::numeric_limits<uint64_t>::max() - fractionTicks) / TICKS_PER_SECOND)
        throw debug::OutOfRangeException("numeric overflow", __FILE__, __LINE__);
    return itostr<uint64_t>(seconds * TICKS_PER_SECOND + fractionTicks, 10, 0);
}

} // namespace

// The name tables are indexed by weekday 0 (Sunday) to 6 and by month - 1. format reaches them
// only through tableEntry's range assertion.
const char* const DateTime::WEEKDAY_NAMES[7] = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
};
const char* const DateTime::WEEKDAY_ABBREVIATIONS[7] = {
    "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat",
};
const char* const DateTime::MONTH_NAMES[12] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};
const char* const DateTime::MONTH_ABBREVIATIONS[12] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool DateTime::isLeapYear(int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DateTime::daysInMonth(int32_t year, int32_t month)
{
    static const int32_t DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    TAMRIX_ASSERT(month >= 1 && month <= 12);
    return month == 2 && isLeapYear(year) ? 29 : DAYS[month - 1];
}

// The Unix epoch in UTC. normaliseFixed leaves offset and zone as set here, so a non-local
// Timezone keeps 0 and "UTC".
DateTime::DateTime()
    : year(1970), month(1), day(1), hour(0), minute(0), second(0.0f), weekday(THURSDAY),
      yearday(1), offset(0), zone("UTC")
{
}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, const Timezone& zone)
    : DateTime(year, month, day, 0, 0, 0.0, zone)
{
}

DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                   double seconds, const Timezone& zone)
    : DateTime()
{
    // A local zone needs the C library's rules, daylight saving included; any other zone is
    // normalised by plain arithmetic.
    if (zone.isLocal())
        normaliseLocal(year, month, day, hour, minute, seconds);
    else
        normaliseFixed(year, month, day, hour, minute, seconds);
}

// The fields are normalised as given; the offset and name only label them and do not shift them.
DateTime::DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                   double seconds, const std::string& zoneName, int32_t offset)
    : DateTime()
{
    normaliseFixed(year, month, day, hour, minute, seconds);
    this->offset = offset;
    zone = zoneName;
}

void DateTime::normaliseFixed(int32_t year, int32_t month, int32_t day, int32_t hour,
                              int32_t minute, double seconds)
{
    const int32_t whole = wholeSeconds(seconds);
    const Fields f = fieldsFromSeconds(secondsFromFields(year, month, day, hour, minute, whole));
    this->year = checkedYear(f.year);
    this->month = f.month;
    this->day = f.day;
    this->hour = f.hour;
    this->minute = f.minute;
    second = secondField(f.second, seconds - whole);
    weekday = f.weekday;
    yearday = f.yearday;
}

void DateTime::normaliseLocal(int32_t year, int32_t month, int32_t day, int32_t hour,
                              int32_t minute, double seconds)
{
    const int32_t whole = wholeSeconds(seconds);
    struct tm tm = {};
    tm.tm_year = tmField(static_cast<int64_t>(year) - 1900);
    tm.tm_mon = tmField(static_cast<int64_t>(month) - 1);
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = whole;
    // -1 lets mktime decide whether daylight saving applies; mktime also normalises out-of-range
    // fields in place.
    tm.tm_isdst = -1;
    errno = 0;
    // -1 is also a valid result, one second before the epoch, so only -1 with errno set counts as
    // failure; errno is cleared first for this test.
    if (mktime(&tm) == -1 && errno != 0)
        throw DateTimeError("Invalid datetime", __FILE__, __LINE__);

    this->year = checkedYear(static_cast<int64_t>(tm.tm_year) + 1900);
    this->month = tm.tm_mon + 1;
    this->day = tm.tm_mday;
    this->hour = tm.tm_hour;
    this->minute = tm.tm_min;
    second = secondField(tm.tm_sec, seconds - whole);
    weekday = tm.tm_wday;
    yearday = tm.tm_yday + 1;
    // The conversion's own offset and name are right also where a zone's
    // standard offset or daylight-saving shift changed over the years.
    offset = static_cast<int32_t>(tm.tm_gmtoff);
    zone = tm.tm_zone != 0 ? tm.tm_zone : "";
}

// Week number as %U and %W count it: days before the first firstDay of the year are week 0.
// Example: yearday 1 on a Thursday (4) with firstDay Monday gives (1 - 3 + 6) / 7 = 0.
int32_t DateTime::week(Weekday firstDay) const
{
    return (yearday - (weekday - firstDay + 7) % 7 + 6) / 7;
}

std::string DateTime::format(const std::string& pattern) const
{
    std::string out;
    for (std::string::size_type i = 0; i < pattern.size(); ++i) {
        // A lone trailing % is copied as it is.
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            out += pattern[i];
            continue;
        }
        const char directive = pattern[++i];
        switch (directive) {
        case '%':
            out += '%';
            break;
        case 'a':
            out += tableEntry(WEEKDAY_ABBREVIATIONS, 7, weekday);
            break;
        case 'A':
            out += tableEntry(WEEKDAY_NAMES, 7, weekday);
            break;
        case 'b':
            out += tableEntry(MONTH_ABBREVIATIONS, 12, month - 1);
            break;
        case 'B':
            out += tableEntry(MONTH_NAMES, 12, month - 1);
            break;
        case 'c':
            // The composite directives expand their fixed English patterns through format itself.
            out += format("%a %b %d %H:%M:%S %Y");
            break;
        case 'd':
            out += number(day, 2);
            break;
        case 'H':
            out += number(hour, 2);
            break;
        case 'I':
            // Hours 0 and 12 both print as 12, so midnight is 12 AM.
            out += number(hour % 12 == 0 ? 12 : hour % 12, 2);
            break;
        case 'j':
            out += number(yearday, 3);
            break;
        case 'm':
            out += number(month, 2);
            break;
        case 'M':
            out += number(minute, 2);
            break;
        case 'p':
            out += hour < 12 ? "AM" : "PM";
            break;
        case 'S':
            // Only the whole seconds print here; the fraction comes from %f or %Nf.
            out += number(static_cast<int64_t>(std::floor(second)), 2);
            break;
        case 'U':
            out += number(week(SUNDAY), 2);
            break;
        case 'W':
            out += number(week(MONDAY), 2);
            break;
        case 'w':
            out += number(weekday, 1);
            break;
        case 'x':
            out += format("%m/%d/%y");
            break;
        case 'X':
            out += format("%H:%M:%S");
            break;
        case 'y':
            // Kept non-negative: year -5 gives (-5 + 100) % 100 = 95.
            out += number((year % 100 + 100) % 100, 2);
            break;
        case 'Y':
            // No minimum width, so year 5 prints "5".
            out += number(year, 0);
            break;
        case 'z': {
            // Leftover seconds of the offset are dropped: 19800 prints +0530, and -1800 prints
            // -0030 since the sign comes from the offset itself.
            const int64_t minutes = std::abs(static_cast<int64_t>(offset)) / 60;
            out += offset < 0 ? '-' : '+';
            out += number(minutes / 60, 2);
            out += number(minutes % 60, 2);
            break;
        }
        case 'Z':
            out += zone;
            break;
        case 'f':
            out += fractionDigits(second - std::floor(second), 3);
            break;
        case 's':
            // %s, %q and %Q give the same UTC point in time whatever the offset: whole seconds,
            // seconds with three decimals, and ticks since 1601.
            out += number(epochTime(*this).whole, 0);
            break;
        case 'q': {
            const EpochTime t = epochTime(*this);
            out += ftostr<double>(static_cast<double>(t.whole) + t.fraction, 3, 0);
            break;
        }
        case 'Q':
            out += ticksSince1601(epochTime(*this));
            break;
        default:
            // %Nf with one digit N gives N decimals, capped at six: %9f prints six digits and %0f
            // nothing.
            if (directive >= '0' && directive <= '9' && i + 1 < pattern.size() &&
                pattern[i + 1] == 'f') {
                ++i;
                const uint32_t decimals =
                    std::min<uint32_t>(directive - '0', MAX_FRACTION_DECIMALS);
                out += fractionDigits(second - std::floor(second), decimals);
            } else {
                // Any other directive is copied unchanged, percent sign included.
                out += '%';
                out += directive;
            }
            break;
        }
    }
    return out;
}

// Timestamp's calendar forms live here, with the calendar arithmetic.

Timestamp::Timestamp(const DateTime& dt) : Timestamp(epochSeconds(dt)) {}

DateTime Timestamp::toDateTime(const Timezone& zone) const
{
    // Only whole seconds go through the C library conversion; the fraction is added back onto the
    // seconds field.
    const double whole = std::floor(m_seconds);
    const time_t t = numeric_cast<time_t>(whole);
    struct tm fields;
    const struct tm* tm = zone.isLocal() ? localtime_r(&t, &fields) : gmtime_r(&t, &fields);
    TAMRIX_ASSERT(tm != 0);
    const double seconds = tm->tm_sec + (m_seconds - whole);
    if (!zone.isLocal())
        return DateTime(checkedYear(tm->tm_year + int64_t(1900)), tm->tm_mon + 1, tm->tm_mday,
                        tm->tm_hour, tm->tm_min, seconds, zone);
    // Normalising the local fields again would have to guess whether daylight
    // saving applies, and guesses wrong for one of the two readings of the
    // hour repeated at its end; the conversion knows the offset.
    return DateTime(checkedYear(tm->tm_year + int64_t(1900)), tm->tm_mon + 1, tm->tm_mday,
                    tm->tm_hour, tm->tm_min, seconds, tm->tm_zone != 0 ? tm->tm_zone : "",
                    static_cast<int32_t>(tm->tm_gmtoff));
}

DateTime Timestamp::toDateTime(const std::string& zoneName, int32_t offset) const
{
    const double whole = std::floor(m_seconds);
    // The offset is added before reading as UTC, so the fields show the time at that offset:
    // second 0 with offset 3600 reads 01:00.
    const time_t t = numeric_cast<time_t>(whole) + offset;
    struct tm fields;
    const struct tm* tm = gmtime_r(&t, &fields);
    TAMRIX_ASSERT(tm != 0);
    return DateTime(checkedYear(tm->tm_year + int64_t(1900)), tm->tm_mon + 1, tm->tm_mday,
                    tm->tm_hour, tm->tm_min, tm->tm_sec + (m_seconds - whole), zoneName, offset);
}

std::string Timestamp::format(const std::string& pattern) const
{
    // Always prints the UTC reading of the timestamp.
    return toDateTime(Timezone(Timezone::UTC)).format(pattern);
}

} // namespace base
} // namespace tamrix

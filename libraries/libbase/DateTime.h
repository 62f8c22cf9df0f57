// A calendar date and time with its offset from UTC and a zone name. Given
// fields (out-of-range ones carry over: month 13 is January of the next
// year) in UTC, in the host's local time or at a fixed offset; produces
// strftime-like texts with English names. Fails with DateTimeError when the
// fields cannot be normalised, and with debug::OutOfRangeException when the
// seconds do not fit.
#pragma once

#include "libbase/Timezone.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace base {

enum Weekday {
    SUNDAY = 0,
    MONDAY = 1,
    TUESDAY = 2,
    WEDNESDAY = 3,
    THURSDAY = 4,
    FRIDAY = 5,
    SATURDAY = 6,
};

class DateTime {
public:
    static const char* const WEEKDAY_NAMES[7];
    static const char* const WEEKDAY_ABBREVIATIONS[7];
    static const char* const MONTH_NAMES[12];
    static const char* const MONTH_ABBREVIATIONS[12];

    static bool isLeapYear(int32_t year);
    // month 1 to 12.
    static int32_t daysInMonth(int32_t year, int32_t month);

    // 1970-01-01 00:00:00 UTC, a Thursday.
    DateTime();
    // Midnight of that day.
    DateTime(int32_t year, int32_t month, int32_t day, const Timezone& zone);
    // offset and zone name from the zone.
    DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
             double seconds, const Timezone& zone);
    // The fields are read at the fixed offset (seconds east of UTC); offset
    // and name are kept as given.
    DateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
             double seconds, const std::string& zoneName, int32_t offset);

    std::string format(const std::string& pattern) const;
    // Reads a DateTime by a pattern of the same directives (plus zone names,
    // numeric offsets and military zones); fields the pattern does not set
    // come from defaults. Fails with DateTimeError.
    static DateTime parse(const std::string& text, const std::string& pattern,
                          const DateTime& defaults);

    // Weeks start on firstDay; the days before its first one are week 0.
    int32_t week(Weekday firstDay) const;

    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    // Whole seconds plus the fraction.
    float second;
    int32_t weekday;
    int32_t yearday;
    // Seconds east of UTC.
    int32_t offset;
    std::string zone;

private:
    void normaliseFixed(int32_t year, int32_t month, int32_t day, int32_t hour,
                        int32_t minute, double seconds);
    void normaliseLocal(int32_t year, int32_t month, int32_t day, int32_t hour,
                        int32_t minute, double seconds);
};

} // namespace base
} // namespace tamrix

/*
 * Builds range-checked hour and minute pairs from numbers or "H:M" text and formats them as
 * zero-padded "HH:MM". Daily windows are tested by turning each time into minutes since midnight
 * and comparing the numbers.
 */
#include "libbase/TimeOfDay.h"

#include "libbase/Convert.h"
#include "libbase/DateTime.h"
#include "libbase/StringTools.h"
#include "libdebug/Exception.h"

namespace tamrix {
namespace base {

namespace {

// Minutes since midnight: orders times of day by hour, then minute.
uint64_t minutes(const TimeOfDay& t)
{
    return uint64_t(t.hour()) * 60 + t.minute();
}

} // namespace

TimeOfDay::TimeOfDay(uint32_t hour, uint32_t minute)
    : m_hour(hour), m_minute(minute)
{
    if (hour > 23)
        throw debug::InvalidArgumentException("Hours must be between 0 and 23", __FILE__, __LINE__);
    if (minute > 59)
        throw debug::InvalidArgumentException("Minutes must be between 0 and 59", __FILE__, __LINE__);
}

TimeOfDay::TimeOfDay(const DateTime& dt)
    : m_hour(static_cast<uint32_t>(dt.hour)), m_minute(static_cast<uint32_t>(dt.minute))
{
}

TimeOfDay TimeOfDay::fromString(const std::string& text)
{
    std::string rest;
    std::string hour = lsplit(text, ":", rest);
    // The text before the separator is the hour and the rest is the minute; both then pass through
    // the range-checked constructor, so "24:00" throws.
    return TimeOfDay(strtoi<uint32_t>(hour, 10), strtoi<uint32_t>(rest, 10));
}

std::string TimeOfDay::toString() const
{
    return itostr(m_hour, 10, 2) + ":" + itostr(m_minute, 10, 2);
}

bool between(const TimeOfDay& start, const TimeOfDay& end, const TimeOfDay& time, bool wholeDay)
{
    const uint64_t s = minutes(start);
    const uint64_t e = minutes(end);
    const uint64_t t = minutes(time);
    if (s < e)
        return s <= t && t <= e;
    // The window runs over midnight. With start 22:00 (1320) and end 06:00 (360), 23:30 (1410)
    // matches by t >= s and 05:00 (300) matches by t <= e.
    if (s > e)
        return t >= s || t <= e;
    return wholeDay || t == s;
}

} // namespace base
} // namespace tamrix

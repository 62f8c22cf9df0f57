// An hour (0-23) and minute (0-59) of the day, with the text form "HH:MM"
// and a test whether a time lies in a daily window (which may run over
// midnight). Out-of-range numbers fail with debug::InvalidArgumentException;
// fromString also passes on the failures of splitting and of the number
// conversion.
#pragma once

#include <cstdint>
#include <string>

namespace tamrix {
namespace base {

class DateTime;

class TimeOfDay {
public:
    TimeOfDay(uint32_t hour, uint32_t minute);
    // The fields of dt as they are, without a range test.
    explicit TimeOfDay(const DateTime& dt);

    uint32_t hour() const { return m_hour; }
    uint32_t minute() const { return m_minute; }

    // "H:M" with decimal numbers, e.g. "22:00" or "7:5".
    static TimeOfDay fromString(const std::string& text);
    // Two digits each: "07:05".
    std::string toString() const;

private:
    uint32_t m_hour;
    uint32_t m_minute;
};

// Whether time lies in the daily window from start to end, both included. A
// start later than end runs over midnight. Equal ends mean the whole day
// when wholeDay is set, else that one minute.
bool between(const TimeOfDay& start, const TimeOfDay& end, const TimeOfDay& time, bool wholeDay);

} // namespace base
} // namespace tamrix

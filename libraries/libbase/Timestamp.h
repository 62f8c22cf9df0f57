// A point in time as seconds since 1970-01-01 00:00:00 UTC, held as a double
// with the fraction of the second. Given the system clock (now()) or a number
// of seconds; produces ordered values (usable as map keys), later points by
// adding a Timeout and durations by subtraction. 0 stands for "not set" where
// a caller says so. now() fails only if the clock cannot be read (assertion).
// The calendar forms live with DateTime.
#pragma once

#include "libbase/Timeout.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace base {

class DateTime;
class Timezone;

class Timestamp {
public:
    Timestamp() : m_seconds(0.0) {}
    explicit Timestamp(double seconds) : m_seconds(seconds) {}

    // The point in time dt denotes at its own UTC offset; fails with
    // debug::OutOfRangeException when its whole seconds do not fit 32 bits.
    explicit Timestamp(const DateTime& dt);

    // The wall clock with microsecond resolution.
    static Timestamp now();

    // The calendar time in UTC or the host's local time.
    DateTime toDateTime(const Timezone& zone) const;
    // The calendar time at a fixed offset (seconds east of UTC), labelled
    // with the name.
    DateTime toDateTime(const std::string& zoneName, int32_t offset) const;
    // DateTime::format of the time in UTC.
    std::string format(const std::string& pattern) const;

    double seconds() const { return m_seconds; }

    Timestamp& operator+=(const Timeout& t)
    {
        m_seconds += t.seconds();
        return *this;
    }
    Timestamp& operator-=(const Timeout& t)
    {
        m_seconds -= t.seconds();
        return *this;
    }

private:
    double m_seconds;
};

inline Timestamp operator+(const Timestamp& a, const Timeout& t) { return Timestamp(a.seconds() + t.seconds()); }
inline Timestamp operator-(const Timestamp& a, const Timeout& t) { return Timestamp(a.seconds() - t.seconds()); }
// Seconds from b to a; negative when a is earlier.
inline double operator-(const Timestamp& a, const Timestamp& b) { return a.seconds() - b.seconds(); }

inline bool operator==(const Timestamp& a, const Timestamp& b) { return a.seconds() == b.seconds(); }
inline bool operator!=(const Timestamp& a, const Timestamp& b) { return a.seconds() != b.seconds(); }
inline bool operator<(const Timestamp& a, const Timestamp& b) { return a.seconds() < b.seconds(); }
inline bool operator>(const Timestamp& a, const Timestamp& b) { return a.seconds() > b.seconds(); }
inline bool operator<=(const Timestamp& a, const Timestamp& b) { return a.seconds() <= b.seconds(); }
inline bool operator>=(const Timestamp& a, const Timestamp& b) { return a.seconds() >= b.seconds(); }

} // namespace base
} // namespace tamrix

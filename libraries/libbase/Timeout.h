// A relative time-out or interval in seconds, held as a double. Given a
// number of seconds (a negative one is stored as 0); produces that number
// and the arithmetic of durations. Never fails. A missing limit is not a
// special value: callers pass a null Timeout* for "no limit", and 0 means
// "do not wait".
#pragma once

namespace tamrix {
namespace base {

class Timeout {
public:
    Timeout(double seconds = 0.0);

    double seconds() const { return m_seconds; }

    Timeout& operator+=(const Timeout& other);
    // Clamped at 0: a remaining time never goes negative.
    Timeout& operator-=(const Timeout& other);

private:
    double m_seconds;
};

Timeout operator+(const Timeout& a, const Timeout& b);
Timeout operator-(const Timeout& a, const Timeout& b);
Timeout operator*(const Timeout& a, double factor);
Timeout operator/(const Timeout& a, double divisor);

inline bool operator==(const Timeout& a, const Timeout& b) { return a.seconds() == b.seconds(); }
inline bool operator!=(const Timeout& a, const Timeout& b) { return a.seconds() != b.seconds(); }
inline bool operator<(const Timeout& a, const Timeout& b) { return a.seconds() < b.seconds(); }
inline bool operator>(const Timeout& a, const Timeout& b) { return a.seconds() > b.seconds(); }
inline bool operator<=(const Timeout& a, const Timeout& b) { return a.seconds() <= b.seconds(); }
inline bool operator>=(const Timeout& a, const Timeout& b) { return a.seconds() >= b.seconds(); }

} // namespace base
} // namespace tamrix

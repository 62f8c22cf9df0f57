// A signed time difference in seconds, held as one double: how long
// something took, or how far one point in time lies from another. Unlike
// Timeout it keeps negative values. Given a number of seconds (0 by default);
// produces it back and orders by it. Never fails.
#pragma once

namespace tamrix {
namespace base {

class Timediff {
public:
    explicit Timediff(double seconds = 0.0);

    double seconds() const { return m_seconds; }

private:
    double m_seconds;
};

inline bool operator==(const Timediff& a, const Timediff& b) { return a.seconds() == b.seconds(); }
inline bool operator!=(const Timediff& a, const Timediff& b) { return a.seconds() != b.seconds(); }
inline bool operator<(const Timediff& a, const Timediff& b) { return a.seconds() < b.seconds(); }
inline bool operator>(const Timediff& a, const Timediff& b) { return a.seconds() > b.seconds(); }
inline bool operator<=(const Timediff& a, const Timediff& b) { return a.seconds() <= b.seconds(); }
inline bool operator>=(const Timediff& a, const Timediff& b) { return a.seconds() >= b.seconds(); }

} // namespace base
} // namespace tamrix

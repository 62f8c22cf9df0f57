// The payload of a TimeTicks value: a time difference in seconds, held as a
// double. Given a number of seconds (negative ones are kept); produces it
// back and compares by it. Never fails.
#pragma once

namespace tamrix {
namespace snmp {
namespace data {

class Timediff {
public:
    explicit Timediff(double seconds = 0.0) : m_seconds(seconds) {}

    double seconds() const { return m_seconds; }

private:
    double m_seconds;
};

inline bool operator==(const Timediff& a, const Timediff& b) { return a.seconds() == b.seconds(); }
inline bool operator!=(const Timediff& a, const Timediff& b) { return a.seconds() != b.seconds(); }
inline bool operator<(const Timediff& a, const Timediff& b) { return a.seconds() < b.seconds(); }

} // namespace data
} // namespace snmp
} // namespace tamrix

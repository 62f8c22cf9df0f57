// A signed duration in seconds, held as a double: the time differences that
// the protocol carries (unlike base::Timeout, which never goes negative).
// Plain value; nothing fails.
#pragma once

namespace tamrix {
namespace svproto {

class Timediff {
public:
    Timediff() : m_seconds(0.0) {}
    explicit Timediff(double seconds) : m_seconds(seconds) {}

    double seconds() const { return m_seconds; }

private:
    double m_seconds;
};

inline bool operator==(const Timediff& a, const Timediff& b) { return a.seconds() == b.seconds(); }
inline bool operator!=(const Timediff& a, const Timediff& b) { return a.seconds() != b.seconds(); }

} // namespace svproto
} // namespace tamrix

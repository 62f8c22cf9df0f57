/*
 * Each operation builds its result through the constructor, which turns any negative value into 0,
 * so a duration never goes below zero: 2 s minus 5 s gives 0, and so does a negative factor or
 * divisor.
 */
#include "libbase/Timeout.h"

namespace tamrix {
namespace base {

Timeout::Timeout(double seconds)
    : m_seconds(seconds > 0.0 ? seconds : 0.0)
{
}

Timeout& Timeout::operator+=(const Timeout& other)
{
    *this = Timeout(m_seconds + other.m_seconds);
    return *this;
}

Timeout& Timeout::operator-=(const Timeout& other)
{
    *this = Timeout(m_seconds - other.m_seconds);
    return *this;
}

Timeout operator+(const Timeout& a, const Timeout& b)
{
    return Timeout(a.seconds() + b.seconds());
}

Timeout operator-(const Timeout& a, const Timeout& b)
{
    return Timeout(a.seconds() - b.seconds());
}

Timeout operator*(const Timeout& a, double factor)
{
    return Timeout(a.seconds() * factor);
}

Timeout operator/(const Timeout& a, double divisor)
{
    return Timeout(a.seconds() / divisor);
}

} // namespace base
} // namespace tamrix

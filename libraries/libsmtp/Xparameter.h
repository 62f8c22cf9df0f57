// One XCLIENT or XFORWARD attribute: not given, given as unavailable
// ("[UNAVAILABLE]"), or given with a value. The value means something only
// when available; otherwise it is T's default. value() of an attribute that
// is not available throws debug::Exception "value not available"; turning an
// attribute in a state outside the three into text is the assertion failure
// "unknown Xparameter state".
#pragma once

#include "libdebug/Exception.h"
#include "libnet/IpAddress.h"

#include <string>
#include <utility>

namespace tamrix {
namespace smtp {

enum XparameterState {
    XPARAMETER_NONE = 0,        // left out
    XPARAMETER_UNAVAILABLE = 1, // "[UNAVAILABLE]"
    XPARAMETER_AVAILABLE = 2    // the value's text
};

namespace impl {
[[noreturn]] void throwValueNotAvailable();
} // namespace impl

template <class T>
class Xparameter {
public:
    Xparameter() : m_value(), m_state(XPARAMETER_NONE) {}

    const T& value() const
    {
        if (m_state != XPARAMETER_AVAILABLE)
            impl::throwValueNotAvailable();
        return m_value;
    }
    XparameterState state() const { return m_state; }

    void set(const T& value)
    {
        m_value = value;
        m_state = XPARAMETER_AVAILABLE;
    }
    void setUnavailable()
    {
        m_value = T();
        m_state = XPARAMETER_UNAVAILABLE;
    }
    void clear()
    {
        m_value = T();
        m_state = XPARAMETER_NONE;
    }

    void swap(Xparameter& other)
    {
        using std::swap;
        swap(m_value, other.m_value);
        swap(m_state, other.m_state);
    }

    // The wire text: empty when not given, "[UNAVAILABLE]", or the value's
    // text form. Defined for the attribute types whose form is fixed here.
    std::string toString() const;

private:
    T m_value;
    XparameterState m_state;
};

// Equal states and, when available, equal values.
template <class T>
bool operator==(const Xparameter<T>& a, const Xparameter<T>& b)
{
    if (a.state() != b.state())
        return false;
    return a.state() != XPARAMETER_AVAILABLE || a.value() == b.value();
}

template <class T>
bool operator!=(const Xparameter<T>& a, const Xparameter<T>& b)
{
    return !(a == b);
}

// An IPv4 address in dotted form, any other address as "IPV6:" and its text.
template <>
std::string Xparameter<net::IpAddress>::toString() const;

// The attribute-wise steps of the XCLIENT and XFORWARD set operations.
namespace impl {

// Leaves the attribute out when it equals the other one.
template <class T>
void differ(Xparameter<T>& attribute, const Xparameter<T>& other)
{
    if (attribute == other)
        attribute.clear();
}

// Takes the newer attribute when this one is not given or the newer one
// is; otherwise this one becomes unavailable.
template <class T>
void merge(Xparameter<T>& attribute, const Xparameter<T>& newer)
{
    if (attribute.state() == XPARAMETER_NONE || newer.state() != XPARAMETER_NONE)
        attribute = newer;
    else
        attribute.setUnavailable();
}

template <class T>
int flagIf(const Xparameter<T>& attribute, XparameterState state, int flag)
{
    return attribute.state() == state ? flag : 0;
}

// The OR of the flags of the names (compared without regard to case) that
// occur as blank-separated words of the text.
int parseParameterNames(const std::string& text, const char* const names[], const int flags[],
                        unsigned int count);

} // namespace impl

} // namespace smtp
} // namespace tamrix

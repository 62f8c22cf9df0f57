// An option with a typed value: the default fixed by its constructor, the
// value parsed from the command line and a flag telling whether it was
// given. value() is the parsed value once given and the default before;
// isSet() tells which. reset() clears the flag and sets the value to the
// type's default-built value (not the configured default).
#pragma once

#include "libutil/OptionBase.h"

namespace tamrix {
namespace util {

template <class T>
class Option : public OptionBase {
public:
    typedef T value_type;

    Option(const OptionHelp& help, const T& defaultValue)
        : OptionBase(help), m_default(defaultValue), m_value(), m_given(false)
    {
    }

    bool isSet() const { return m_given; }
    const T& value() const { return m_given ? m_value : m_default; }
    const T& defaultValue() const { return m_default; }

    void reset() override
    {
        m_value = T();
        m_given = false;
    }

protected:
    // Sets the value and the flag; parsers call it only once the value is
    // complete, so a failure leaves both as they were.
    void assign(const T& value)
    {
        m_value = value;
        m_given = true;
    }
    // The value as stored, whether given or not.
    T& stored() { return m_value; }

private:
    T m_default;
    T m_value;
    bool m_given;
};

} // namespace util
} // namespace tamrix

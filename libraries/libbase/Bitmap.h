// A three-state flag set over 32 flags: each flag is undefined, defined-on or
// defined-off. update() overlays another bitmap: the flags it defines take its
// value, the others keep theirs. A flag outside 0 to 31 is an assertion
// failure (that of BitFlags).
#pragma once

#include "libbase/BitFlags.h"

namespace tamrix {
namespace base {

template <class E>
class Bitmap {
public:
    using Flags = BitFlags<E, 32>;

    void set(E flag)
    {
        m_defined.set(flag);
        m_values.set(flag);
    }
    void unset(E flag)
    {
        m_defined.set(flag);
        m_values.reset(flag);
    }
    void update(const Bitmap& other)
    {
        m_values = (m_values | (other.m_values & other.m_defined)) & (~other.m_defined | other.m_values);
        m_defined |= other.m_defined;
    }

    // Whether the flag was given a value at all.
    bool isDefined(E flag) const { return m_defined.isSet(flag); }
    // Whether the flag is defined-on.
    bool isSet(E flag) const { return m_values.isSet(flag); }

    const Flags& values() const { return m_values; }
    const Flags& defined() const { return m_defined; }

    bool operator==(const Bitmap& other) const
    {
        return m_values == other.m_values && m_defined == other.m_defined;
    }
    bool operator!=(const Bitmap& other) const { return !(*this == other); }

private:
    Flags m_values;
    Flags m_defined;
};

} // namespace base
} // namespace tamrix

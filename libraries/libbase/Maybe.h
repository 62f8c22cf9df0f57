// An optional value: a T held in place and a flag telling whether it is set.
// An unset Maybe holds MaybeTraits<T>::defaultValue() (specialise the traits
// for types without a default constructor, or whose empty value differs).
// Reading the value of an unset Maybe throws debug::Exception "value not set".
#pragma once

#include <type_traits>
#include <utility>

namespace tamrix {
namespace base {

// The marker with which value types are made empty.
struct nothing_type {};

template <class T>
struct MaybeTraits {
    static T defaultValue() { return T(); }
};

namespace impl {
[[noreturn]] void throwValueNotSet();
} // namespace impl

template <class T, class Traits = MaybeTraits<T>>
class Maybe {
public:
    using value_type = T;
    using traits_type = Traits;

    Maybe() : m_value(Traits::defaultValue()), m_set(false) {}
    Maybe(nothing_type) : m_value(Traits::defaultValue()), m_set(false) {}
    Maybe(const T& value) : m_value(value), m_set(true) {}
    Maybe(T&& value) : m_value(std::move(value)), m_set(true) {}

    bool isSet() const { return m_set; }

    const T& value() const
    {
        if (!m_set)
            impl::throwValueNotSet();
        return m_value;
    }
    T& value()
    {
        if (!m_set)
            impl::throwValueNotSet();
        return m_value;
    }

private:
    T m_value;
    bool m_set;
};

} // namespace base
} // namespace tamrix

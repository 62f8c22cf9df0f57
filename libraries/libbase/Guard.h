// A scope guard over a value: given the value (a file descriptor, a path, a
// pointer) and the action that ends it (close, a bound removal, a free
// function), runs the action on the value when the guard goes out of scope,
// unless release() gave the value up first. An exception of the action during
// destruction is dropped; if the guard cannot be made, the action runs at
// once and the failure propagates.
#pragma once

#include "libbase/Destructor.h"

#include <utility>

namespace tamrix {
namespace base {

template <class T>
class Guard {
public:
    template <class D>
    Guard(const T& value, D action) : m_value(value), m_destructor(make_destructor(value, std::move(action)))
    {
    }

    Guard(Guard&& other) : m_value(other.m_value), m_destructor(other.m_destructor) { other.m_destructor = nullptr; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    ~Guard() { delete m_destructor; }

    const T& get() const { return m_value; }

    // Gives the value up: the action will not run.
    T release()
    {
        if (m_destructor)
            m_destructor->release();
        return m_value;
    }

private:
    T m_value;
    Destructor* m_destructor;
};

} // namespace base
} // namespace tamrix

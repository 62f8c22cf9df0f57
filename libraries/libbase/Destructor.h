// Destroy policies: what happens to an object when its last owner lets go.
// A policy is chosen once, when the first owning pointer is made, so a pointer
// converted to a base class or to void still ends the object the right way.
// destroy() lets a failure of the policy propagate; the destructor drops it.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

namespace tamrix {
namespace base {

class Destructor {
public:
    virtual ~Destructor();
    // Forgets the held value without running the policy.
    virtual void release() = 0;
    // Runs the policy once; its exception reaches the caller.
    virtual void destroy() = 0;
};

template <class T>
struct Delete {
    void operator()(T* object) const { delete object; }
};

struct NoopDelete {
    template <class P>
    void operator()(const P&) const {}
};

template <class P, class D>
class DestructorImpl final : public Destructor {
public:
    DestructorImpl(P value, D deleter) : m_value(std::move(value)), m_deleter(std::move(deleter)) {}

    ~DestructorImpl() override
    {
        if (held()) {
            m_released = true;
            try {
                m_deleter(m_value);
            } catch (...) {
            }
        }
    }

    void release() override { m_released = true; }

    void destroy() override
    {
        if (held()) {
            m_released = true;
            m_deleter(m_value);
        }
    }

private:
    bool held() const
    {
        if constexpr (std::is_pointer<P>::value)
            return !m_released && m_value != nullptr;
        else
            return !m_released;
    }

    P m_value;
    D m_deleter;
    bool m_released = false;
};

// If the policy object cannot be allocated, the deleter is applied at once and
// the failure propagates: nothing leaks.
template <class P, class D>
Destructor* make_destructor(P value, D deleter)
{
    try {
        return new DestructorImpl<P, D>(value, deleter);
    } catch (...) {
        deleter(value);
        throw;
    }
}

} // namespace base
} // namespace tamrix

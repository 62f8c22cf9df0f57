// Single ownership with a destroy policy. Moved, never copied. Assignment and
// reset() run the old policy explicitly and let its failure propagate; the
// destructor drops it. The target may be an incomplete type where the
// pointer is only moved and destroyed (private implementations).
#pragma once

#include "libbase/Destructor.h"

#include <type_traits>
#include <utility>

namespace tamrix {
namespace base {

// The carrier of a UniquePtr's target and policy out of a function; the
// UniquePtr built or assigned from it owns both.
template <class T>
struct UniquePtrProxy {
    T* target;
    Destructor* destructor;
};

template <class T>
class UniquePtr {
public:
    UniquePtr() noexcept = default;

    UniquePtr(UniquePtrProxy<T> proxy) noexcept : m_target(proxy.target), m_destructor(proxy.destructor) {}

    // Only an expiring pointer hands its content to a proxy; it is left empty.
    operator UniquePtrProxy<T>() && noexcept
    {
        UniquePtrProxy<T> proxy{m_target, m_destructor};
        m_target = nullptr;
        m_destructor = nullptr;
        return proxy;
    }

    UniquePtr& operator=(UniquePtrProxy<T> proxy)
    {
        install(proxy.target, proxy.destructor);
        return *this;
    }

    explicit UniquePtr(T* object)
        : m_target(object), m_destructor(object ? make_destructor(object, Delete<T>()) : nullptr)
    {
    }

    UniquePtr(T* object, Destructor* destructor) noexcept : m_target(object), m_destructor(destructor) {}

    UniquePtr(UniquePtr&& other) noexcept : m_target(other.m_target), m_destructor(other.m_destructor)
    {
        other.m_target = nullptr;
        other.m_destructor = nullptr;
    }

    template <class U, class = typename std::enable_if<std::is_convertible<U*, T*>::value>::type>
    UniquePtr(UniquePtr<U>&& other) noexcept : m_target(other.m_target), m_destructor(other.m_destructor)
    {
        other.m_target = nullptr;
        other.m_destructor = nullptr;
    }

    UniquePtr(const UniquePtr&) = delete;
    UniquePtr& operator=(const UniquePtr&) = delete;

    ~UniquePtr() { delete m_destructor; }

    UniquePtr& operator=(UniquePtr&& other)
    {
        if (this != &other) {
            Destructor* old = m_destructor;
            m_target = other.m_target;
            m_destructor = other.m_destructor;
            other.m_target = nullptr;
            other.m_destructor = nullptr;
            end(old);
        }
        return *this;
    }

    void reset() { install(nullptr, nullptr); }

    // The new policy is made first, so a failed allocation leaves the old
    // content in place.
    template <class U>
    void reset(U* object)
    {
        install(object, object ? make_destructor(object, Delete<U>()) : nullptr);
    }

    // Gives the object up without running the policy.
    T* release()
    {
        T* object = m_target;
        if (m_destructor)
            m_destructor->release();
        delete m_destructor;
        m_target = nullptr;
        m_destructor = nullptr;
        return object;
    }

    T* get() const noexcept { return m_target; }
    T& operator*() const { return *m_target; }
    T* operator->() const noexcept { return m_target; }
    bool empty() const noexcept { return m_target == nullptr; }

private:
    template <class U>
    friend class UniquePtr;

    void install(T* object, Destructor* destructor)
    {
        Destructor* old = m_destructor;
        m_target = object;
        m_destructor = destructor;
        end(old);
    }

    static void end(Destructor* old)
    {
        if (!old)
            return;
        try {
            old->destroy();
        } catch (...) {
            delete old;
            throw;
        }
        delete old;
    }

    T* m_target = nullptr;
    Destructor* m_destructor = nullptr;
};

template <class T, class... Args>
UniquePtr<T> make_unique(Args&&... args)
{
    return UniquePtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace base
} // namespace tamrix

// Shared ownership with destroy policies. The count is changed by atomic
// instructions; copies of one pointer may be made and dropped on different
// threads. The last pointer's destructor runs the policy and drops any
// failure; reset() and assignment run it explicitly and let the failure
// propagate, which is how an owner learns that a thread or child failed.
#pragma once

#include "libbase/Destructor.h"

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace tamrix {
namespace base {

class SharedCounter {
public:
    explicit SharedCounter(Destructor* destructor) : m_destructor(destructor) {}
    // Runs the policy if it was not run yet.
    ~SharedCounter() { delete m_destructor; }
    SharedCounter(const SharedCounter&) = delete;
    SharedCounter& operator=(const SharedCounter&) = delete;

    Destructor* destructor() const { return m_destructor; }
    void acquire() { m_count.fetch_add(1, std::memory_order_relaxed); }
    // True when this was the last reference.
    bool drop() { return m_count.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    std::int32_t count() const { return m_count.load(std::memory_order_acquire); }

private:
    Destructor* m_destructor;
    std::atomic<std::int32_t> m_count{1};
};

// A counter of count 1 that owns the policy; if it cannot be allocated, the
// policy is run and the failure propagates.
SharedCounter* make_counter_from_dtor(Destructor* destructor);

template <class P>
SharedCounter* make_counter(P object)
{
    return make_counter_from_dtor(
        make_destructor(object, Delete<typename std::remove_pointer<P>::type>()));
}

template <class T>
class SharedPtr {
public:
    using element_type = T;

    SharedPtr() noexcept = default;

    explicit SharedPtr(T* object) : m_target(object)
    {
        if (object)
            m_counter = make_counter(object);
    }

    // Takes a counter made for this object with the policy of the caller's
    // choice (make_counter_from_dtor(make_destructor(object, policy))).
    SharedPtr(T* object, SharedCounter* counter) noexcept : m_target(object), m_counter(counter) {}

    SharedPtr(const SharedPtr& other) noexcept : m_target(other.m_target), m_counter(other.m_counter)
    {
        if (m_counter)
            m_counter->acquire();
    }

    template <class U, class = typename std::enable_if<std::is_convertible<U*, T*>::value>::type>
    SharedPtr(const SharedPtr<U>& other) noexcept : m_target(other.m_target), m_counter(other.m_counter)
    {
        if (m_counter)
            m_counter->acquire();
    }

    SharedPtr(SharedPtr&& other) noexcept : m_target(other.m_target), m_counter(other.m_counter)
    {
        other.m_target = nullptr;
        other.m_counter = nullptr;
    }

    ~SharedPtr()
    {
        if (m_counter && m_counter->drop())
            delete m_counter;
    }

    // Copy and swap: self-assignment is safe, and a failure of the old
    // object's policy reaches the assigning caller.
    SharedPtr& operator=(const SharedPtr& other)
    {
        SharedPtr copy(other);
        swap(copy);
        copy.reset();
        return *this;
    }

    template <class U>
    SharedPtr& operator=(const SharedPtr<U>& other)
    {
        SharedPtr copy(other);
        swap(copy);
        copy.reset();
        return *this;
    }

    SharedPtr& operator=(SharedPtr&& other)
    {
        SharedPtr moved(std::move(other));
        swap(moved);
        moved.reset();
        return *this;
    }

    void reset()
    {
        SharedCounter* counter = m_counter;
        m_target = nullptr;
        m_counter = nullptr;
        if (!counter || !counter->drop())
            return;
        try {
            counter->destructor()->destroy();
        } catch (...) {
            delete counter;
            throw;
        }
        delete counter;
    }

    void swap(SharedPtr& other) noexcept
    {
        std::swap(m_target, other.m_target);
        std::swap(m_counter, other.m_counter);
    }

    T* get() const noexcept { return m_target; }
    typename std::add_lvalue_reference<T>::type operator*() const { return *m_target; }
    T* operator->() const noexcept { return m_target; }
    bool empty() const noexcept { return m_counter == nullptr; }
    std::int32_t useCount() const { return m_counter ? m_counter->count() : 0; }

    template <class U>
    bool operator<(const SharedPtr<U>& other) const noexcept { return m_target < other.get(); }
    template <class U>
    bool operator==(const SharedPtr<U>& other) const noexcept { return m_target == other.get(); }
    template <class U>
    bool operator!=(const SharedPtr<U>& other) const noexcept { return m_target != other.get(); }

private:
    template <class U>
    friend class SharedPtr;
    template <class To, class From>
    friend SharedPtr<To> static_pointer_cast(const SharedPtr<From>&) noexcept;
    template <class To, class From>
    friend SharedPtr<To> dynamic_pointer_cast(const SharedPtr<From>&) noexcept;

    T* m_target = nullptr;
    SharedCounter* m_counter = nullptr;
};

// Casts that keep counting the same object.
template <class To, class From>
SharedPtr<To> static_pointer_cast(const SharedPtr<From>& from) noexcept
{
    if (from.m_counter)
        from.m_counter->acquire();
    return SharedPtr<To>(static_cast<To*>(from.m_target), from.m_counter);
}

template <class To, class From>
SharedPtr<To> dynamic_pointer_cast(const SharedPtr<From>& from) noexcept
{
    To* target = dynamic_cast<To*>(from.m_target);
    if (!target)
        return SharedPtr<To>();
    from.m_counter->acquire();
    return SharedPtr<To>(target, from.m_counter);
}

// A holder of a reference, for passing an object by reference through
// make_shared to a constructor that takes a reference.
template <class T>
class ReferenceWrapper {
public:
    explicit ReferenceWrapper(T& object) noexcept : m_object(&object) {}
    operator T&() const noexcept { return *m_object; }
    T& get() const noexcept { return *m_object; }

private:
    T* m_object;
};

template <class T, class... Args>
SharedPtr<T> make_shared(Args&&... args)
{
    T* object = new T(std::forward<Args>(args)...);
    return SharedPtr<T>(object, make_counter(object));
}

// A pointer to an object owned elsewhere: the last release frees only the
// counter.
template <class T>
SharedPtr<T> fake_shared(T& object)
{
    return SharedPtr<T>(&object, make_counter_from_dtor(make_destructor(&object, NoopDelete())));
}

} // namespace base
} // namespace tamrix

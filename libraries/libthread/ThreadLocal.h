// A typed value per thread over a thread::tls::Key. Two forms:
//   ThreadLocal<T*>                a plain pointer, not owned; null until set
//   ThreadLocal<base::UniquePtr<T>> an owned object per thread, destroyed when
//                                   it is replaced or when its thread ends
// The calling thread's object is not destroyed with the ThreadLocal itself,
// so a ThreadLocal normally lives as long as the process.
#pragma once

#include "libbase/UniquePtr.h"
#include "libthread/Key.h"

#include <utility>

namespace tamrix {
namespace thread {

template <class T>
class ThreadLocal;

template <class T>
class ThreadLocal<T*> {
public:
    ThreadLocal() : m_key(0) {}

    T* get() const { return static_cast<T*>(m_key.get()); }
    void set(T* value) { m_key.set(value); }

private:
    tls::Key m_key;
};

template <class T>
class ThreadLocal<base::UniquePtr<T>> {
public:
    ThreadLocal() : m_key(&destroy) {}

    // Null when this thread has no object.
    T* get() const
    {
        Held* held = static_cast<Held*>(m_key.get());
        return held ? held->get() : 0;
    }

    // Replaces this thread's object; the old one is destroyed.
    void set(base::UniquePtr<T> value)
    {
        Held* old = static_cast<Held*>(m_key.get());
        base::UniquePtr<Held> fresh;
        if (!value.empty())
            fresh.reset(new Held(std::move(value)));
        m_key.set(fresh.get());
        fresh.release();
        delete old;
    }

private:
    typedef base::UniquePtr<T> Held;

    static void destroy(void* value) { delete static_cast<Held*>(value); }

    tls::Key m_key;
};

} // namespace thread
} // namespace tamrix

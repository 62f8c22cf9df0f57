// A POSIX thread-specific key: one untyped pointer per thread, null until the
// thread sets it. An optional clean-up function is called with a thread's
// non-null value when that thread ends. A failing system call is an
// assertion failure naming the call. thread::ThreadLocal is the typed form.
#pragma once

#include "libbase/UniquePtr.h"

namespace tamrix {
namespace thread {
namespace tls {

class Key {
public:
    typedef void (*Cleanup)(void*);

    explicit Key(Cleanup dtor = 0);
    ~Key();
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    void* get() const;
    void set(const void* value);

    // A clean-up function that does nothing.
    static void cleanup(void*);

private:
    struct Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace tls
} // namespace thread
} // namespace tamrix

// Lazily created process-wide objects: a class T derives from Singleton<T>
// and instance() returns its one object, built on the first call (safe when
// several threads make the first call at once) and destroyed at normal
// process exit. A failing constructor propagates to the caller, and the next
// call tries again.
#pragma once

namespace tamrix {
namespace base {

template <class T>
class Singleton {
public:
    static T& instance()
    {
        static T object;
        return object;
    }

protected:
    Singleton() = default;
    ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
};

} // namespace base
} // namespace tamrix

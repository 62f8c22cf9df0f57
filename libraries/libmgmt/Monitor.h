// The registry of the management variables: holds the current value of
// every variable that has been used, one lock per variable, and hands out
// values that stay locked while any copy of the handle lives. Given
// Variable objects (identified by address); produces references to their
// values (created on first use as a copy of the default) and locks keyed by
// the variable's address. A variable with neither a stored value nor a
// default throws base::UndefinedVariable and nothing is stored or locked.
//
// Locking: the store (which value exists) is guarded by a mutex of its own,
// held only while a value is found or created, for readers as well as for
// writers, and never while waiting for a variable's lock. What is inside a
// value is guarded by that variable's lock (`mutex`, keyed by the
// variable's address); locks are not recursive, so a thread holding a
// variable's handle must not ask for it again. Values are never removed, so
// references stay valid for the Monitor's life.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/VariableContainer.h"
#include "libmgmt/Shared.h"
#include "libmgmt/Variable.h"
#include "libmgmt/VariableInfo.h"
#include "libthread/Mutex.h"
#include "libthread/ScopedLock.h"
#include "libthread/ScopedMutex.h"

#include <mutex>

namespace tamrix {
namespace mgmt {

class Monitor {
public:
    using Lock = thread::ScopedLock<const void*>;

    Monitor();
    ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // The stored value, created from the default on first use. The caller
    // locks the variable before touching what is inside.
    template <class T>
    T& set(const Variable<T>& variable)
    {
        std::lock_guard<thread::Mutex> guard(m_storeMutex);
        return m_values.template set<T>(variable);
    }

    // The stored value, else the variable's own default; nothing is created.
    template <class T>
    const T& get(const Variable<T>& variable) const
    {
        std::lock_guard<thread::Mutex> guard(m_storeMutex);
        return m_values.template get<T>(variable);
    }

    // Holds the variable's lock until the last copy is dropped.
    template <class T>
    base::SharedPtr<Lock> lock(const Variable<T>& variable)
    {
        return base::make_shared<Lock>(mutex, static_cast<const void*>(&variable));
    }

    // The value (created on first use), locked while any copy lives.
    template <class T>
    base::SharedPtr<T> locked(const Variable<T>& variable)
    {
        T& value = set(variable);
        return shareWith(value, lock(variable));
    }

    // The value or the default, for reading only; nothing is created.
    template <class T>
    base::SharedPtr<const T> read(const Variable<T>& variable)
    {
        const T& value = get(variable);
        return shareWith(value, lock(variable));
    }

private:
    mutable thread::Mutex m_storeMutex;
    base::VariableContainer<VariableInfo> m_values; // guarded by m_storeMutex

public:
    // The per-variable locks, keyed by the variable's address.
    thread::ScopedMutex<const void*> mutex;
};

} // namespace mgmt
} // namespace tamrix

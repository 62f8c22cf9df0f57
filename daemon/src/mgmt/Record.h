// The base of the daemon's management records: the handles through which
// the modules update their statistics in the Monitor. Given the Monitor,
// which outlives every record; produces, for the records built on it,
// locked references to map entries: the variable stays locked while any
// copy of the reference lives, so callers take one per update and drop it
// at once (never across a blocking call or a fiber switch). A missing
// entry is inserted with its default and announced to the map's listeners.
// A variable without a default fails with base::UndefinedVariable, leaving
// nothing locked.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "libmgmt/Map.h"
#include "libmgmt/Monitor.h"
#include "libmgmt/Shared.h"
#include "libmgmt/Variable.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

class Record : private base::Virtual {
public:
    explicit Record(tamrix::mgmt::Monitor& monitor);
    ~Record() override;

    tamrix::mgmt::Monitor& monitor() { return m_monitor; }
    const tamrix::mgmt::Monitor& monitor() const { return m_monitor; }

protected:
    // The key's entry of a map variable, created when missing, locked while
    // any copy of the result lives.
    template <class K, class V>
    base::SharedPtr<V> entry(const tamrix::mgmt::Variable<tamrix::mgmt::Map<K, V>>& variable,
                             const K& key) const
    {
        tamrix::mgmt::Map<K, V>& map = m_monitor.set(variable);
        const base::SharedPtr<tamrix::mgmt::Monitor::Lock> lock = m_monitor.lock(variable);
        return tamrix::mgmt::shareWith(map[key], lock);
    }

    // The variable's value, or its default while it has none, locked while
    // any copy of the result lives; nothing is created.
    template <class T>
    base::SharedPtr<const T> read(const tamrix::mgmt::Variable<T>& variable) const
    {
        return m_monitor.read(variable);
    }

    // The variable's value, created when missing, locked while any copy of
    // the result lives.
    template <class T>
    base::SharedPtr<T> locked(const tamrix::mgmt::Variable<T>& variable) const
    {
        return m_monitor.locked(variable);
    }

    // Removes the key's entry from a map variable (announcing it), under
    // the variable's lock.
    template <class K, class V>
    void erase(const tamrix::mgmt::Variable<tamrix::mgmt::Map<K, V>>& variable, const K& key) const
    {
        tamrix::mgmt::Map<K, V>& map = m_monitor.set(variable);
        const base::SharedPtr<tamrix::mgmt::Monitor::Lock> lock = m_monitor.lock(variable);
        map.erase(key);
    }

private:
    tamrix::mgmt::Monitor& m_monitor;
};

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix

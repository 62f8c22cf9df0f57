// A monitor value published as a read-only SNMP scalar: each read encodes
// the variable's current value (its default while it was never set) under
// the variable's lock. Every write is data::NotWritable (from the base).
#pragma once

#include "libmgmt/Monitor.h"
#include "libmgmt/Variable.h"
#include "libsnmp/data/Value.h"
#include "libsnmp/scalar/RoScalar.h"
#include "libthread/ScopedLock.h"

namespace tamrix {
namespace mgmt {
namespace snmp {
namespace impl {

template <class T, class Encoder>
class RoScalar : public tamrix::snmp::scalar::RoScalar {
public:
    RoScalar(const Variable<T>& variable, Monitor& monitor, const Encoder& encoder = Encoder())
        : m_variable(variable), m_monitor(monitor), m_encoder(encoder)
    {
    }

    tamrix::snmp::data::Value get() const override
    {
        const T& value = m_monitor.get(m_variable);
        thread::ScopedLock<const void*> lock(m_monitor.mutex, static_cast<const void*>(&m_variable));
        return m_encoder(value);
    }

private:
    const Variable<T>& m_variable;
    Monitor& m_monitor;
    Encoder m_encoder;
};

} // namespace impl
} // namespace snmp
} // namespace mgmt
} // namespace tamrix

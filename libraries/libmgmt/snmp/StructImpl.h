// A monitor record published as a read-only group of SNMP scalars. Given
// the monitor, the record's variable and a row converter over the record;
// produces the instances c.0 for c = 1 ... n (column c is the converter's
// position c - 1), every requested instance read from one holding of the
// variable's lock so that they show one state of the record. An id that is
// no instance reads noSuchInstance; a GetNext past n.0 is
// data::EndOfMibView; every write is data::NotWritable; a converter
// without columns is the assertion "size != 0".
#pragma once

#include "libbase/SharedPtr.h"
#include "libdebug/Assert.h"
#include "libmgmt/Monitor.h"
#include "libmgmt/Variable.h"
#include "libmgmt/snmp/RowConverter.h"
#include "libsnmp/data/Error.h"
#include "libsnmp/data/Value.h"
#include "libsnmp/object/Object.h"
#include "libthread/ScopedLock.h"

#include <cstddef>
#include <utility>

namespace tamrix {
namespace mgmt {
namespace snmp {
namespace impl {

template <class T>
class Struct : public tamrix::snmp::object::Object {
public:
    using Converter = RowConverter<T>;

    Struct(Monitor& monitor, const Variable<T>& variable, base::SharedPtr<Converter> converter)
        : m_monitor(monitor), m_variable(variable), m_converter(std::move(converter))
    {
    }

    // snmp::object::Object
    void get(tamrix::snmp::data::VariableList& variables) const override
    {
        const T& record = m_monitor.get(m_variable);
        thread::ScopedLock<const void*> lock(m_monitor.mutex, static_cast<const void*>(&m_variable));
        const std::size_t size = m_converter->columns().size();
        for (tamrix::snmp::data::Variable& variable : variables) {
            const tamrix::snmp::data::ObjectId& suffix = variable.first;
            if (suffix.size() == 2 && suffix[0] >= 1 && suffix[0] <= size && suffix[1] == 0)
                variable.second = m_converter->cell(suffix[0] - 1, record);
            else
                variable.second = tamrix::snmp::data::Value::make<tamrix::snmp::data::VALUE_NO_SUCH_INSTANCE>();
        }
    }

    base::SharedPtr<tamrix::snmp::object::Assignment> set(const tamrix::snmp::data::VariableList&) override
    {
        throw tamrix::snmp::data::NotWritable(__FILE__, __LINE__);
    }

    tamrix::snmp::data::ObjectId next(const tamrix::snmp::data::ObjectId& suffix) const override
    {
        const std::size_t size = m_converter->columns().size();
        TAMRIX_ASSERT(size != 0);
        const tamrix::snmp::data::ObjectId first{1, 0};
        const tamrix::snmp::data::ObjectId last{static_cast<unsigned>(size), 0};
        if (suffix < first)
            return first;
        if (!(suffix < last))
            throw tamrix::snmp::data::EndOfMibView(__FILE__, __LINE__);
        if (suffix.size() == 1)
            return {suffix[0], 0};
        return {suffix[0] + 1, 0};
    }

private:
    Monitor& m_monitor;
    const Variable<T>& m_variable;
    base::SharedPtr<Converter> m_converter;
};

} // namespace impl
} // namespace snmp
} // namespace mgmt
} // namespace tamrix

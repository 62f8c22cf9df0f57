// The columns of a published row: an ordered list of functions, each
// turning a row (a map entry of a table, the record of a scalar group)
// into one SNMP value of a fixed type. Given the columns once, in order,
// by the constructor of a derived row definition; produces the types of
// the columns and the values of the requested ones. A column is added as
// an encoder applied to what an accessor picks from the row; the encoder's
// class fixes the column's type (ValueTypeOf). Not changed after it is
// built, so it is read from any thread without a lock. A duplicate
// position, a request beyond the last column and a column without a
// function are assertion failures.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/Function.h"
#include "libbase/Virtual.h"
#include "libdebug/Assert.h"
#include "libmgmt/snmp/ValueTypeOf.h"
#include "libsnmp/data/Value.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace tamrix {
namespace mgmt {
namespace snmp {

template <class T>
class RowConverter : public virtual base::Virtual {
public:
    using Columns = base::BitFlags<unsigned, 32>;
    using ColumnFunction = base::Function<tamrix::snmp::data::Value(const T&)>;

    struct Column {
        tamrix::snmp::data::ValueType type;
        ColumnFunction function;
    };

    RowConverter() : m_count(0) {}

    void add(tamrix::snmp::data::ValueType type, const ColumnFunction& function)
    {
        TAMRIX_EXPECT(m_converters.insert(std::make_pair(m_count, Column{type, function})).second);
        ++m_count;
    }

    // encoder(accessor(row)), typed by the encoder's class.
    template <class Encoder, class Picked>
    void add(const Encoder& encoder, const base::Function<Picked(const T&)>& accessor)
    {
        using Argument = typename EncoderArgument<decltype(&Encoder::operator())>::type;
        const base::Function<tamrix::snmp::data::Value(const Argument&)> encode(encoder);
        add(ValueTypeOf<Encoder>::value, encode * accessor);
    }

    // One element per column; those not asked for stay empty.
    std::vector<tamrix::snmp::data::Value> convert(const T& row, const Columns& columns) const
    {
        std::vector<tamrix::snmp::data::Value> rv(m_count);
        for (unsigned i = 0; i < 32; ++i) {
            if (!columns.isSet(i))
                continue;
            TAMRIX_ASSERT(i < rv.size());
            rv[i] = cell(i, row);
        }
        return rv;
    }

    // The value of one column position: noSuchInstance when there is none.
    tamrix::snmp::data::Value cell(unsigned position, const T& row) const
    {
        const typename Converters::const_iterator found = m_converters.find(position);
        if (found == m_converters.end())
            return tamrix::snmp::data::Value::make<tamrix::snmp::data::VALUE_NO_SUCH_INSTANCE>();
        return found->second.function(row);
    }

    std::vector<tamrix::snmp::data::ValueType> columns() const
    {
        std::vector<tamrix::snmp::data::ValueType> types;
        for (const auto& entry : m_converters)
            types.push_back(entry.second.type);
        return types;
    }

private:
    template <class M>
    struct EncoderArgument;
    template <class C, class A>
    struct EncoderArgument<tamrix::snmp::data::Value (C::*)(const A&) const> {
        using type = A;
    };

    using Converters = std::map<unsigned, Column>;
    Converters m_converters;
    uint32_t m_count;
};

} // namespace snmp
} // namespace mgmt
} // namespace tamrix

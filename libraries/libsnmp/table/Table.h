// A conceptual SNMP table as the application publishes it: the types of its
// index columns (at least one; Integer32, Unsigned32, IpAddress, OBJECT
// IDENTIFIER or OCTET STRING), one type per column (at most 32 columns;
// only their number is used), a row read and a row write prepared as an
// unapplied assignment, both addressed by the row's index values and the
// set of columns concerned (bit c for column position c, from 0). A row
// that does not exist is reported by get() throwing data::NoSuchInstance;
// refusals are data::Error subclasses (a read-only table throws
// data::NotWritable). The table reports its rows through its Notifier.
// get() and set() run on the server threads and must be safe against the
// application's threads.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/SharedPtr.h"
#include "libsnmp/data/Value.h"
#include "libsnmp/table/Notifier.h"

#include <vector>

namespace tamrix {
namespace snmp {
namespace object {
class Assignment;
}

namespace table {

using Columns = base::BitFlags<unsigned, 32>;

class Table : public Notifier {
public:
    ~Table() override;

    virtual std::vector<data::ValueType> indexTypes() const = 0;
    virtual std::vector<data::ValueType> columnTypes() const = 0;
    // One value per column position, the requested ones filled.
    virtual std::vector<data::Value> get(const std::vector<data::Value>& indexValues,
                                         const Columns& columns) const = 0;
    // values has one entry per column position: the new values in the
    // written columns, VALUE_NULL elsewhere.
    virtual base::SharedPtr<object::Assignment> set(const std::vector<data::Value>& indexValues,
                                                    const Columns& columns,
                                                    const std::vector<data::Value>& values) = 0;
};

} // namespace table
} // namespace snmp
} // namespace tamrix

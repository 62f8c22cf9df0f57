// The Get of a table's cells: one table read per row; a name that does not
// decode, a cell of a row the table reports missing (data::NoSuchInstance)
// or a cell the table left unanswered reads noSuchInstance. An index arc
// above 255 in a string or address index leaves the operation as
// debug::OutOfRangeException.
#pragma once

#include "libsnmp/table/Operation.h"

namespace tamrix {
namespace snmp {
namespace table {

class Table;

class GetOperation : public Operation {
public:
    GetOperation(const Index& index, const Table& table);
    ~GetOperation() override;

protected:
    void prepare(const data::Variable& variable) override;
    void process(const OperationContext::IndexValues& indexValues) override;
    void collect(data::Variable& variable) override;

private:
    const Table& m_table;
};

} // namespace table
} // namespace snmp
} // namespace tamrix

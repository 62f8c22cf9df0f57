/*
 * Reads table cells for a Get in three phases. prepare decodes each name into row index values and
 * a column and marks the cell in the context. process reads each row once with only its marked
 * columns and stores the returned values. collect copies each cell's value back, or noSuchInstance
 * when none was found.
 */
#include "libsnmp/table/GetOperation.h"

#include "libdebug/Exception.h"
#include "libsnmp/data/Error.h"
#include "libsnmp/table/Index.h"
#include "libsnmp/table/Table.h"

namespace tamrix {
namespace snmp {
namespace table {

GetOperation::GetOperation(const Index& index, const Table& table)
    : Operation(index, table.columnTypes().size()), m_table(table)
{
}

GetOperation::~GetOperation() = default;

void GetOperation::prepare(const data::Variable& variable)
{
    unsigned int column = 0;
    OperationContext::IndexValues indexValues;
    try {
        indexValues = tableIndex().decode(variable.first, column);
    } catch (const debug::InvalidArgumentException&) {
        // Only invalid-argument failures are swallowed; the cell is never added, so collect
        // answers noSuchInstance. Other exceptions from decode leave the operation.
        return;
    }
    context().addCell(variable.first, indexValues, column);
    // The request's value is stored for the cell before the table is read.
    context().setValue(indexValues, column, variable.second);
}

void GetOperation::process(const OperationContext::IndexValues& indexValues)
{
    // Only the columns requested for this row are passed to the table.
    const Columns columns = context().getColumns(indexValues);
    std::vector<data::Value> values;
    try {
        values = m_table.get(indexValues, columns);
    } catch (const data::NoSuchInstance&) {
        // A missing row answers noSuchInstance, one value per table column.
        values.assign(m_table.columnTypes().size(), data::Value::make<data::VALUE_NO_SUCH_INSTANCE>());
    }
    context().setValues(indexValues, columns, values);
}

void GetOperation::collect(data::Variable& variable)
{
    OperationContext::IndexValues indexValues;
    unsigned int column = 0;
    data::Value value;
    // Both lookups must succeed, or the cell reads noSuchInstance.
    if (context().getCell(variable.first, indexValues, column) && context().getValue(indexValues, column, value))
        variable.second = value;
    else
        variable.second = data::Value::make<data::VALUE_NO_SUCH_INSTANCE>();
}

} // namespace table
} // namespace snmp
} // namespace tamrix

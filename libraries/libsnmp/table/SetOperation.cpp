/*
 * Prepares a Set over table cells: each variable's name is decoded into row and column and its
 * value stored in the context, then each row's columns and values go to Table::set and the
 * returned assignment joins the composite one.
 */
#include "libsnmp/table/SetOperation.h"

#include "libdebug/Exception.h"
#include "libsnmp/data/Error.h"
#include "libsnmp/object/CompositeAssignment.h"
#include "libsnmp/table/Index.h"
#include "libsnmp/table/Table.h"

namespace tamrix {
namespace snmp {
namespace table {

SetOperation::SetOperation(const Index& index, Table& table)
    : Operation(index, table.columnTypes().size()),
      m_table(table),
      m_assignment(base::make_shared<object::CompositeAssignment>())
{
}

SetOperation::~SetOperation() = default;

base::SharedPtr<object::Assignment> SetOperation::assignment() const
{
    return m_assignment;
}

void SetOperation::prepare(const data::Variable& variable)
{
    unsigned int column = 0;
    OperationContext::IndexValues indexValues;
    try {
        // Only InvalidArgumentException becomes NoCreation; any other decode error passes through
        // unchanged.
        indexValues = tableIndex().decode(variable.first, column);
    } catch (const debug::InvalidArgumentException&) {
        throw data::NoCreation(variable.first, __FILE__, __LINE__);
    }
    context().addCell(variable.first, indexValues, column);
    context().setValue(indexValues, column, variable.second);
}

void SetOperation::process(const OperationContext::IndexValues& indexValues)
{
    Columns columns;
    std::vector<data::Value> values;
    // The row exists here because processRows only visits rows that prepare created, so the result
    // of getValues needs no check.
    context().getValues(indexValues, columns, values);
    m_assignment->add(m_table.set(indexValues, columns, values));
}

} // namespace table
} // namespace snmp
} // namespace tamrix

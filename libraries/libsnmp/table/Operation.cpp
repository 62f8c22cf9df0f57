/*
 * Drives a table operation: every variable is prepared into the shared context before any row is
 * processed, and a Get then collects into the same variables; a failing row's error is given a
 * cell name and rethrown.
 */
#include "libsnmp/table/Operation.h"

#include "libsnmp/data/Error.h"
#include "libsnmp/table/Index.h"

namespace tamrix {
namespace snmp {
namespace table {

Operation::Operation(const Index& index, unsigned long columnCount) : m_index(index), m_context(columnCount)
{
}

Operation::~Operation() = default;

void Operation::execute(const data::VariableList& variables)
{
    for (const data::Variable& variable : variables)
        prepare(variable);
    processRows();
}

void Operation::execute(data::VariableList& variables)
{
    // Selects the const overload, so every row is processed before collect runs.
    execute(static_cast<const data::VariableList&>(variables));
    for (data::Variable& variable : variables)
        collect(variable);
}

void Operation::collect(data::Variable&)
{
}

void Operation::processRows()
{
    // Iterates a copy of the rows present after prepare, so rows that process() adds to the
    // context are not visited.
    std::vector<OperationContext::IndexValues> rows;
    for (const auto& row : m_context)
        rows.push_back(row.first);
    for (const OperationContext::IndexValues& indexValues : rows) {
        try {
            process(indexValues);
        } catch (...) {
            dispatchError(indexValues);
        }
    }
}

void Operation::dispatchError(const OperationContext::IndexValues& indexValues)
{
    data::ObjectId cell;
    try {
        const Columns columns = m_context.getColumns(indexValues);
        const auto lowest = columns.begin();
        cell = m_index.encode(indexValues, lowest == columns.end() ? 0 : *lowest);
    } catch (...) {
        // If the name cannot be built, the error carries the empty name instead of a second
        // exception.
        cell.clear();
    }
    try {
        throw;
    } catch (data::Error& error) {
        error.setId(cell);
        throw;
    } catch (...) {
        throw data::GenericError(cell, __FILE__, __LINE__);
    }
}

} // namespace table
} // namespace snmp
} // namespace tamrix

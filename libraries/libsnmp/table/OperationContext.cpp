/*
 * Holds one operation's state in two maps: addCell records which row and column a requested name
 * points to, and setValue or setValues fill the rows that the later lookups read. Rows are keyed
 * by their index values, so the map's ascending order is the order in which rows are processed.
 */
#include "libsnmp/table/OperationContext.h"

namespace tamrix {
namespace snmp {
namespace table {

OperationContext::OperationContext(unsigned long rowSize) : m_rowSize(rowSize)
{
}

OperationContext::~OperationContext() = default;

void OperationContext::addCell(const data::ObjectId& suffix, const IndexValues& indexValues, unsigned int column)
{
    // A repeated name replaces its earlier entry.
    m_cells[suffix] = std::make_pair(column, indexValues);
}

void OperationContext::setValue(const IndexValues& indexValues, unsigned int column, const data::Value& value)
{
    auto& row = m_rows[indexValues];
    row.first.set(column);
    // A new row gets m_rowSize default-constructed values on its first setValue so that columns
    // can be stored by position; a column at or beyond m_rowSize is marked in the columns but its
    // value is not kept.
    if (row.second.empty())
        row.second.resize(m_rowSize);
    if (column < row.second.size())
        row.second[column] = value;
}

void OperationContext::setValues(const IndexValues& indexValues, const Columns& columns,
                                 const std::vector<data::Value>& values)
{
    auto& row = m_rows[indexValues];
    // Replaces the row's columns and values wholesale, with however many values the caller passes.
    row.first = columns;
    row.second = values;
}

bool OperationContext::getCell(const data::ObjectId& suffix, IndexValues& indexValues, unsigned int& column) const
{
    const auto found = m_cells.find(suffix);
    if (found == m_cells.end())
        return false;
    column = found->second.first;
    indexValues = found->second.second;
    return true;
}

Columns OperationContext::getColumns(const IndexValues& indexValues) const
{
    const auto found = m_rows.find(indexValues);
    return found == m_rows.end() ? Columns() : found->second.first;
}

bool OperationContext::getValues(const IndexValues& indexValues, Columns& columns,
                                 std::vector<data::Value>& values) const
{
    const auto found = m_rows.find(indexValues);
    if (found == m_rows.end())
        return false;
    columns = found->second.first;
    values = found->second.second;
    return true;
}

bool OperationContext::getValue(const IndexValues& indexValues, unsigned int column, data::Value& value) const
{
    const auto found = m_rows.find(indexValues);
    // A column outside the bit range of Columns can never have been set, so it is refused before
    // isSet is asked.
    if (found == m_rows.end() || column >= Columns::NUMBER_OF_BITS || !found->second.first.isSet(column))
        return false;
    // A table that answered fewer values than it has columns leaves the
    // missing ones unanswered.
    if (column >= found->second.second.size())
        return false;
    value = found->second.second[column];
    return true;
}

} // namespace table
} // namespace snmp
} // namespace tamrix

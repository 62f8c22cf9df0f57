// The cells and rows of one table operation: for each requested cell name
// its column and row, and for each row (in ascending order of its index
// values) the set of columns concerned and the row's values, one per
// column position or none yet.
#pragma once

#include "libsnmp/data/Value.h"
#include "libsnmp/table/Table.h"

#include <map>
#include <utility>
#include <vector>

namespace tamrix {
namespace snmp {
namespace table {

class OperationContext {
public:
    using IndexValues = std::vector<data::Value>;
    using Rows = std::map<IndexValues, std::pair<Columns, std::vector<data::Value>>>;

    explicit OperationContext(unsigned long rowSize);
    ~OperationContext();

    void addCell(const data::ObjectId& suffix, const IndexValues& indexValues, unsigned int column);
    // Adds the column to the row (made if new) and stores the value there.
    void setValue(const IndexValues& indexValues, unsigned int column, const data::Value& value);
    void setValues(const IndexValues& indexValues, const Columns& columns, const std::vector<data::Value>& values);

    bool getCell(const data::ObjectId& suffix, IndexValues& indexValues, unsigned int& column) const;
    // The row's columns; empty for a row not in the context.
    Columns getColumns(const IndexValues& indexValues) const;
    bool getValues(const IndexValues& indexValues, Columns& columns, std::vector<data::Value>& values) const;
    // False unless the row has the column and a value for it.
    bool getValue(const IndexValues& indexValues, unsigned int column, data::Value& value) const;

    Rows::const_iterator begin() const { return m_rows.begin(); }
    Rows::const_iterator end() const { return m_rows.end(); }
    Rows::iterator begin() { return m_rows.begin(); }
    Rows::iterator end() { return m_rows.end(); }

private:
    unsigned long m_rowSize;
    std::map<data::ObjectId, std::pair<unsigned int, IndexValues>> m_cells;
    Rows m_rows;
};

} // namespace table
} // namespace snmp
} // namespace tamrix

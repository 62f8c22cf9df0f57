// The naming authority of one table and its listener. A cell's name under
// the table's id is the entry prefix (the arc 1), the column number (the
// 0-based position plus 1) and the row's index arcs, a last variable-length
// index always written without its length arc (IMPLIED). The index decodes
// requested names into (index values, column), encodes them, and keeps the
// sorted names of all cells of all existing rows, which GetNext walks
// column by column. Names that do not fit the layout are
// debug::InvalidArgumentException "invalid object id" (or the converter's
// errors); a row created twice, an empty index-type list or an unsupported
// index type are assertion failures; GetNext after the last cell is
// data::EndOfMibView. The name set is guarded by a read-write lock.
#pragma once

#include "libsnmp/data/Value.h"
#include "libsnmp/table/Listener.h"
#include "libsnmp/table/ObjectIdConverter.h"
#include "libthread/SharedMutex.h"

#include <set>
#include <vector>

namespace tamrix {
namespace snmp {
namespace table {

class Index : public Listener {
public:
    // The entry arc of every cell name: 1.
    static inline const data::ObjectId DEFAULT_TABLE_PREFIX{1};

    Index(const std::vector<data::ValueType>& indexTypes, unsigned long columnCount,
          const data::ObjectId& prefix = DEFAULT_TABLE_PREFIX);
    ~Index() override;

    data::ObjectId encode(const std::vector<data::Value>& indexValues, unsigned int column) const;
    std::vector<data::Value> decode(const data::ObjectId& suffix, unsigned int& column) const;
    // The first existing cell name after suffix.
    data::ObjectId next(const data::ObjectId& suffix) const;

    void onCreate(const std::vector<data::Value>& indexValues) override;
    void onDrop(const std::vector<data::Value>& indexValues) override;

private:
    std::vector<data::ObjectId> names(const std::vector<data::Value>& indexValues) const;

    ObjectIdConverter m_converter;
    std::set<data::ObjectId> m_ids; // guarded by m_mutex
    unsigned long m_columnCount;
    data::ObjectId m_prefix;
    mutable thread::SharedMutex m_mutex;
};

} // namespace table
} // namespace snmp
} // namespace tamrix

/*
 * Maps table cells to object-id names and keeps the set of names of all existing rows. The
 * constructor builds one converter component per index type. encode and decode translate between
 * (index values, column) and prefix, column arc, index arcs. onCreate and onDrop add and remove a
 * row's names, one per column, under an exclusive lock. next reads that set under a shared lock.
 */
#include "libsnmp/table/Index.h"

#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libsnmp/data/Error.h"

#include <algorithm>

namespace tamrix {
namespace snmp {
namespace table {

namespace {

// Holds the lock in the given mode for the scope.
class Locked {
public:
    // Unlocks in the destructor, so the lock is released on a throw too; copying is deleted so one
    // lock is never released twice.
    Locked(thread::SharedMutex& mutex, thread::LockMode mode) : m_mutex(mutex) { m_mutex.lock(mode); }
    ~Locked() { m_mutex.unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    thread::SharedMutex& m_mutex;
};

} // namespace

Index::Index(const std::vector<data::ValueType>& indexTypes, unsigned long columnCount, const data::ObjectId& prefix)
    : m_columnCount(columnCount), m_prefix(prefix)
{
    TAMRIX_ASSERT(!indexTypes.empty());
    // Only the last index type, if an object id or octet string, is IMPLIED; earlier ones keep
    // their length arc. Example: (Integer32, OctetString) "ab" with prefix {1}, column 0 and index
    // 5 encodes as {1,1,5,97,98}.
    for (std::size_t i = 0; i < indexTypes.size(); ++i) {
        const bool last = i + 1 == indexTypes.size();
        if (last && indexTypes[i] == data::VALUE_OBJECT_ID)
            m_converter.addObjectId(ObjectIdConverterFlags(IMPLIED));
        else if (last && indexTypes[i] == data::VALUE_OCTET_STRING)
            m_converter.addOctetString(ObjectIdConverterFlags(IMPLIED));
        else
            m_converter.addColumn(indexTypes[i]);
    }
}

Index::~Index() = default;

data::ObjectId Index::encode(const std::vector<data::Value>& indexValues, unsigned int column) const
{
    data::ObjectId name(m_prefix);
    // Position 0 becomes column arc 1.
    name.push_back(column + 1);
    m_converter.encode(indexValues, name);
    return name;
}

std::vector<data::Value> Index::decode(const data::ObjectId& suffix, unsigned int& column) const
{
    // The suffix needs the prefix plus at least the column arc.
    if (suffix.size() <= m_prefix.size() || !std::equal(m_prefix.begin(), m_prefix.end(), suffix.begin()))
        throw debug::InvalidArgumentException("invalid object id", __FILE__, __LINE__);
    // Column arc 0 wraps to the largest unsigned value and fails the range check. Example: with 3
    // columns, arc 3 gives position 2, and arc 4 gives 3 and is rejected.
    const uint32_t position = static_cast<uint32_t>(suffix[m_prefix.size()] - 1u);
    if (position >= m_columnCount)
        throw debug::InvalidArgumentException("invalid object id", __FILE__, __LINE__);
    std::vector<data::Value> values;
    m_converter.decode(data::ObjectId(suffix.begin() + static_cast<long>(m_prefix.size()) + 1, suffix.end()), values);
    // column is written only after the index arcs decode.
    column = position;
    return values;
}

data::ObjectId Index::next(const data::ObjectId& suffix) const
{
    {
        Locked locked(m_mutex, thread::LOCK_SHARED);
        // upper_bound skips suffix itself even if it names a cell. Since the column arc precedes
        // the index arcs, the walk goes column by column, rows in index order.
        const auto found = m_ids.upper_bound(suffix);
        if (found != m_ids.end())
            return *found;
    }
    // Thrown after the lock's scope has closed.
    throw data::EndOfMibView(suffix, __FILE__, __LINE__);
}

std::vector<data::ObjectId> Index::names(const std::vector<data::Value>& indexValues) const
{
    std::vector<data::ObjectId> result;
    for (unsigned long column = 0; column < m_columnCount; ++column)
        result.push_back(encode(indexValues, static_cast<unsigned int>(column)));
    return result;
}

void Index::onCreate(const std::vector<data::Value>& indexValues)
{
    // A table without columns has no cell names.
    if (m_columnCount == 0)
        return;
    // Names are encoded before locking, so encoding errors throw with no lock held.
    const std::vector<data::ObjectId> cells = names(indexValues);
    Locked locked(m_mutex, thread::LOCK_EXCLUSIVE);
    for (const data::ObjectId& cell : cells)
        TAMRIX_EXPECT(m_ids.insert(cell).second);
}

void Index::onDrop(const std::vector<data::Value>& indexValues)
{
    // Dropping a row never created erases nothing.
    const std::vector<data::ObjectId> cells = names(indexValues);
    Locked locked(m_mutex, thread::LOCK_EXCLUSIVE);
    for (const data::ObjectId& cell : cells)
        m_ids.erase(cell);
}

} // namespace table
} // namespace snmp
} // namespace tamrix

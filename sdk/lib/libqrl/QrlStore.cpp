/*
 * Keeps the rule records in a set ordered only by number, so insert ignores a record whose number
 * is already present and erase removes by number alone.
 */
#include "libqrl/QrlStore.h"

#include "libio/OutputShims.h"
#include "libsvproto/Serializable.h"
#include "libsvproto/UpdateResponse.h"

#include <list>

namespace tamrix {
namespace qrl {

QrlStore::QrlStore() : m_revision(0) {}

QrlStore::~QrlStore() = default;

void QrlStore::load(io::InputStream& stream)
{
    svproto::Serializable::deserialize(m_revision, stream, 0);
    // Rules are cleared after the revision is read, so if reading the records throws, the store
    // holds the new revision and no rules.
    m_rules.clear();
    std::list<svproto::QrlRule> records;
    svproto::Serializable::deserialize(records, stream, MAX_RULES);
    // The first record of a number stays.
    for (svproto::QrlRule& record : records)
        m_rules.insert(std::move(record));
}

void QrlStore::store(io::OutputStream& stream) const
{
    svproto::Serializable::serialize(m_revision, stream);
    // The size header starts at 4 for the count written after it, then adds 4 plus size() per
    // rule; e.g. rules of 10 and 20 bytes give 4 + 14 + 24 = 42.
    std::uint32_t size = 4;
    for (const svproto::QrlRule& rule : m_rules)
        size += 4 + rule.size();
    namespace out = io::output_shims;
    stream << out::be<std::uint32_t>(size) << out::be<std::uint32_t>(static_cast<std::uint32_t>(m_rules.size()));
    for (const svproto::QrlRule& rule : m_rules)
        rule.serialize(stream);
}

bool QrlStore::update(const svproto::UpdateResponse& response)
{
    // At revision 7, an answer of revision 7 is refused and 8 accepted; at 0, any answer is taken.
    if (response.qrlRevision <= m_revision && m_revision != 0)
        return false;
    if (response.fullUpdate)
        m_rules.clear();
    for (const svproto::QrlRule& record : response.rules) {
        // The old record is erased first because insert keeps an existing one; a record without
        // conditions therefore only removes.
        m_rules.erase(record);
        if (!record.conditions.empty())
            m_rules.insert(record);
    }
    m_revision = response.qrlRevision;
    return true;
}

void QrlStore::clear()
{
    m_revision = 0;
    m_rules.clear();
}

} // namespace qrl
} // namespace tamrix

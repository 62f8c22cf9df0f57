/*
 * Holds the pattern list and its revision, serialised revision first and then list, and replaced
 * only by update answers with a newer link revision.
 */
#include "liblinks/LinkStore.h"

#include "libsvproto/Serializable.h"
#include "libsvproto/UpdateResponse.h"

namespace tamrix {
namespace links {

LinkStore::LinkStore() : m_revision(0) {}

LinkStore::~LinkStore() = default;

void LinkStore::load(io::InputStream& stream)
{
    svproto::Serializable::deserialize(m_revision, stream, 0);
    svproto::Serializable::deserialize(m_patterns, stream, MAX_PATTERNS);
}

void LinkStore::store(io::OutputStream& stream) const
{
    svproto::Serializable::serialize(m_revision, stream);
    svproto::Serializable::serialize(m_patterns, stream);
}

bool LinkStore::update(const svproto::UpdateResponse& response)
{
    // An equal or lower revision is ignored and reported as no change.
    if (response.linkRevision <= m_revision)
        return false;
    // The copy is made before the swap, so the held list stays whole if the copy throws; the
    // revision changes only afterwards.
    Patterns patterns(response.linkPatterns);
    m_patterns.swap(patterns);
    m_revision = response.linkRevision;
    return true;
}

void LinkStore::clear()
{
    m_revision = 0;
    m_patterns.clear();
}

} // namespace links
} // namespace tamrix

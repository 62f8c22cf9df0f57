#include "libsvproto/MemberRegistry.h"

#include "libdebug/Assert.h"
#include "libsvproto/Serializable.h"

#include <utility>

namespace tamrix {
namespace svproto {

MemberRegistry::MemberRegistry() = default;

MemberRegistry::~MemberRegistry() = default;

void MemberRegistry::enregister(std::uint32_t type, Serializable& member, std::uint64_t limit)
{
    TAMRIX_ASSERT(m_members.find(type) == m_members.end());
    m_members[type] = &member;
    if (limit != 0)
        m_limits[type] = limit;
}

void MemberRegistry::adopt(std::uint32_t tag, base::UniquePtr<Serializable> adapter, std::uint64_t limit)
{
    m_adapters.push_back(std::move(adapter));
    enregister(tag, *m_adapters.back(), limit);
}

Serializable* MemberRegistry::find(std::uint32_t tag) const
{
    const Members::const_iterator it = m_members.find(tag);
    return it == m_members.end() ? nullptr : it->second;
}

std::uint64_t MemberRegistry::limit(std::uint32_t tag) const
{
    const std::map<std::uint32_t, std::uint64_t>::const_iterator it = m_limits.find(tag);
    return it == m_limits.end() ? 0 : it->second;
}

} // namespace svproto
} // namespace tamrix

/*
 * Keeps the running charge of all member caches against one bound. fit() repeatedly compares the
 * use mark of each member's least recently used entry and evicts the oldest of them. Each eviction
 * releases that entry's bytes, which is how the loop moves towards the bound.
 */
#include "libdns/DnsCacheBudget.h"

#include "libdebug/Assert.h"
#include "libdns/DnsCacheMember.h"

namespace tamrix {
namespace dns {

DnsCacheBudget::DnsCacheBudget(std::uint64_t maxBytes) : m_maxBytes(maxBytes), m_bytes(0), m_clock(0)
{
}

void DnsCacheBudget::join(DnsCacheMember& member)
{
    m_members.push_back(&member);
}

void DnsCacheBudget::release(std::uint64_t bytes)
{
    TAMRIX_ASSERT(bytes <= m_bytes);
    m_bytes -= bytes;
}

void DnsCacheBudget::fit()
{
    while (m_bytes > m_maxBytes) {
        DnsCacheMember* oldest = nullptr;
        std::uint64_t oldestUse = 0;
        for (DnsCacheMember* member : m_members) {
            std::uint64_t use = 0;
            // Marks only grow, so the smallest mark is the oldest use; with strict less-than, a
            // tie keeps the member that joined first.
            if (member->oldestUse(use) && (oldest == nullptr || use < oldestUse)) {
                oldest = member;
                oldestUse = use;
            }
        }
        // Every member is empty, so the loop stops even though the charge may still exceed the
        // bound.
        if (oldest == nullptr)
            return;
        oldest->evictOldest();
    }
}

} // namespace dns
} // namespace tamrix

/*
 * Keeps one MemberRegistry per record class in a process-wide map keyed by type_index. ofClass
 * builds each registry lazily, holding a single mutex throughout. Builders fill a registry by tag
 * through enregister. find and members read a registry without locking, which relies on the
 * registry not changing after ofClass has returned it.
 */
#include "libsvproto/MemberRegistry.h"

#include "libbase/UniquePtr.h"
#include "libdebug/Assert.h"

#include <mutex>
#include <typeindex>
#include <utility>

namespace tamrix {
namespace svproto {

namespace {

struct Classes {
    std::mutex mutex;
    std::map<std::type_index, base::UniquePtr<MemberRegistry>> registries;  // guarded by mutex
};

// Never destroyed: a record may still be used by a thread that outlives the
// static objects at exit.
Classes& classes()
{
    static Classes* const all = new Classes;
    return *all;
}

} // namespace

MemberRegistry::MemberRegistry() : m_code(0)
{
}

MemberRegistry::~MemberRegistry() = default;

const MemberRegistry& MemberRegistry::ofClass(const std::type_info& type,
                                              const std::function<void(MemberRegistry&)>& build)
{
    Classes& all = classes();
    const std::lock_guard<std::mutex> lock(all.mutex);
    // operator[] inserts an empty pointer on the first lookup of a type, and the emptiness test
    // below detects it.
    base::UniquePtr<MemberRegistry>& kept = all.registries[std::type_index(type)];
    if (kept.empty()) {
        base::UniquePtr<MemberRegistry> fresh(new MemberRegistry);
        // build fills a separate registry, and only a completed one is moved into the slot.
        // Because the mutex is held throughout, a class is never built by two threads at once.
        build(*fresh);
        kept = std::move(fresh);
    }
    // Nothing in this file erases a map entry, so the returned reference stays valid.
    return *kept;
}

void MemberRegistry::enregister(std::uint32_t type, std::ptrdiff_t offset, const MemberCodec& codec,
                                std::uint64_t limit)
{
    TAMRIX_ASSERT(m_members.find(type) == m_members.end());
    // Only the codec's address is stored, so the codec has to outlive the registry.
    m_members[type] = Member{offset, &codec, limit};
}

const MemberRegistry::Member* MemberRegistry::find(std::uint32_t tag) const
{
    const Members::const_iterator it = m_members.find(tag);
    // The returned pointer points into m_members and is valid as long as the registry is.
    return it == m_members.end() ? nullptr : &it->second;
}

} // namespace svproto
} // namespace tamrix

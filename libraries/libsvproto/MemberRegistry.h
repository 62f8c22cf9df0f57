// The members of one record object by tag: non-owning pointers to the
// encodable members (ascending tag order is the wire order), the adapters
// made for plain members (owned, deleted with the registry) and the size
// limits registered with a tag. A tag registered twice is a programming
// error (assertion "m_members.find(type) == m_members.end()"). Refers only
// to members of its own object, so it is never copied.
#pragma once

#include "libbase/UniquePtr.h"

#include <cstdint>
#include <list>
#include <map>

namespace tamrix {
namespace svproto {

class Serializable;

class MemberRegistry {
public:
    typedef std::map<std::uint32_t, Serializable*> Members;

    MemberRegistry();
    ~MemberRegistry();
    MemberRegistry(const MemberRegistry&) = delete;
    MemberRegistry& operator=(const MemberRegistry&) = delete;

    // Limit 0: none (the member's own default).
    void enregister(std::uint32_t tag, Serializable& member, std::uint64_t limit);
    // Takes the adapter over, then registers it as above.
    void adopt(std::uint32_t tag, base::UniquePtr<Serializable> adapter, std::uint64_t limit);

    // The member under the tag, or null.
    Serializable* find(std::uint32_t tag) const;
    // The registered limit of the tag, or 0.
    std::uint64_t limit(std::uint32_t tag) const;
    const Members& members() const { return m_members; }

private:
    std::list<base::UniquePtr<Serializable>> m_adapters;
    Members m_members;
    std::map<std::uint32_t, std::uint64_t> m_limits;
};

} // namespace svproto
} // namespace tamrix

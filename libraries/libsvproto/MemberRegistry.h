// The members of one record class by tag: where each lies in an object of
// the class (its offset from the start of the complete object), the codec
// that encodes it and the size limit registered with it (0: none).
// Ascending tag order is the wire order. The first object of a class that
// is used builds its class's registry; all objects of the class then share
// it, read-only, so a record object costs no more than its members (a list
// of many small records no longer carries a table per element). A tag
// registered twice is a programming error (assertion
// "m_members.find(type) == m_members.end()"). The registry also keeps the
// class's own code (the type code in front of a request or response).
//
// Registries live as long as the process. ofClass is safe from any thread;
// a registry never changes once built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <typeinfo>

namespace tamrix {
namespace svproto {

class MemberCodec;

class MemberRegistry {
public:
    struct Member {
        // From the start of the complete object.
        std::ptrdiff_t offset;
        const MemberCodec* codec;
        // 0: none (the member's own default).
        std::uint64_t limit;
    };
    typedef std::map<std::uint32_t, Member> Members;

    MemberRegistry();
    ~MemberRegistry();
    MemberRegistry(const MemberRegistry&) = delete;
    MemberRegistry& operator=(const MemberRegistry&) = delete;

    // The registry of the class. The first call for a class builds it:
    // build fills the fresh registry it is given, under the lock of all
    // registries (so it must not look up another class). When build
    // throws, nothing is kept and a later call builds again.
    static const MemberRegistry& ofClass(const std::type_info& type,
                                         const std::function<void(MemberRegistry&)>& build);

    void enregister(std::uint32_t tag, std::ptrdiff_t offset, const MemberCodec& codec, std::uint64_t limit);
    void setCode(std::uint32_t code) { m_code = code; }

    // The member under the tag, or null.
    const Member* find(std::uint32_t tag) const;
    const Members& members() const { return m_members; }
    // 0 unless set.
    std::uint32_t code() const { return m_code; }

private:
    Members m_members;
    std::uint32_t m_code;
};

} // namespace svproto
} // namespace tamrix

// The base of every record of the protocol: a set of values, each under a
// numeric member tag, so that either side can add members without breaking
// the other. Wire form: be32 body length B, then for each non-empty member
// in ascending tag order be32 tag and the member's complete wire form.
// Absent members keep their cleared state; unknown tags are skipped by
// their length. A record is empty when all its members are.
//
// Each record class lists its members in enregisterAll, which runs once per
// class, on the first use of any of the six operations (also const ones) by
// an object of the class; every object of the class then shares that
// MemberRegistry. An object finds its class's registry on its own first use,
// so a record object must not be used by two threads at once. Record bases
// derive virtually from this class, so a class that combines several of
// them has one registry and one tag space. enregisterAll registers members
// of the object it runs on only, and registers the same members whatever
// the object's values.
//
// Reading with a limit L (0: none) refuses a body longer than L with
// OverflowException before any member is read; with a limit the body is
// taken whole first (growing with the bytes that arrive) and the members are
// read from it, so no member reads past the body and nothing past the limit
// is consumed. The elements that the lists, sets and maps of the record
// make on the way may take ELEMENT_MEMORY_FACTOR times L bytes of memory at
// most (ElementBudget), so a body within its limit cannot ask for many
// times its size. Member failures end the read and leave the record partly
// filled.
#pragma once

#include "libbase/BitFlags.h"
#include "libsvproto/AdaptedMemberCodec.h"
#include "libsvproto/MemberRegistry.h"
#include "libsvproto/Serializable.h"
#include "libsvproto/SerializableBitFlags.h"
#include "libsvproto/SerializableEnum.h"
#include "libsvproto/SerializableWrapper.h"

#include <cstdint>
#include <type_traits>

namespace tamrix {
namespace svproto {

namespace detail {

template <class T>
struct IsBitFlags : std::false_type {
};

template <class E, unsigned int N>
struct IsBitFlags<base::BitFlags<E, N>> : std::true_type {
};

} // namespace detail

class SerializableStruct : public Serializable {
public:
    // The memory that the elements read within one bounded read may take,
    // as a multiple of its limit: room for honest records, which take a
    // few times their wire size, and a bound on empty ones, which take a
    // hundred times theirs.
    static constexpr std::uint64_t ELEMENT_MEMORY_FACTOR = 4;

    SerializableStruct();
    SerializableStruct(const SerializableStruct& other);
    SerializableStruct& operator=(const SerializableStruct& other);
    ~SerializableStruct() override;

    void dump(io::OutputStream& stream, unsigned int indent) const override;
    void serialize(io::OutputStream& stream) const override;
    void deserialize(io::InputStream& stream, std::uint64_t limit) override;
    std::uint32_t size() const override;
    bool empty() const override;
    void clear() override;

protected:
    // Registers the members of the class (and of its record bases); runs
    // once per class.
    virtual void enregisterAll() = 0;

    // Registers a member of this object under the tag with a size limit
    // (0: none), through the adapter that fits its type: enumerations
    // through SerializableEnum, flag sets through SerializableBitFlags,
    // everything else (nested records and other Serializable values
    // included) through SerializableWrapper. Only from enregisterAll.
    template <class T>
    void enregister(std::uint32_t tag, T& member, std::uint64_t limit = 0)
    {
        if constexpr (std::is_enum<T>::value)
            enregisterMember(tag, &member, AdaptedMemberCodec<SerializableEnum<T>, T>::instance(), limit);
        else if constexpr (detail::IsBitFlags<T>::value)
            enregisterMember(tag, &member, AdaptedMemberCodec<SerializableBitFlags<T>, T>::instance(), limit);
        else
            enregisterMember(tag, &member, AdaptedMemberCodec<SerializableWrapper<T>, T>::instance(), limit);
    }
    // Keeps a code of the class in its registry (the type code of a
    // request or response). Only from enregisterAll.
    void setClassCode(std::uint32_t code);
    std::uint32_t classCode() const;

private:
    // Finds (or, first of its class, builds) the registry of the object's
    // class.
    const MemberRegistry& registry() const;
    void enregisterMember(std::uint32_t tag, const void* member, const MemberCodec& codec, std::uint64_t limit);
    // The start of the complete object, against which members are placed.
    const char* objectStart() const;
    // Reads members until at least body bytes have been consumed.
    void readBody(io::InputStream& stream, std::uint32_t body);

    // The registry of the object's class, once found.
    mutable const MemberRegistry* m_registry;
};

} // namespace svproto
} // namespace tamrix

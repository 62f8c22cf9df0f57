// The base of every record of the protocol: a set of values, each under a
// numeric member tag, so that either side can add members without breaking
// the other. Wire form: be32 body length B, then for each non-empty member
// in ascending tag order be32 tag and the member's complete wire form.
// Absent members keep their cleared state; unknown tags are skipped by
// their length. A record is empty when all its members are.
//
// Each record class lists its members in enregisterAll, which runs lazily on
// the first use of any of the six operations (also const ones), so a record
// object must not be used by two threads at once. Record bases derive
// virtually from this class, so a class that combines several of them has
// one registry and one tag space. A copy gets a registry of its own; the
// assignment leaves the registry alone (it already refers to the object's
// own members).
//
// Reading with a limit L (0: none) refuses a body longer than L with
// OverflowException before any member is read; with a limit the body is
// taken whole first (growing with the bytes that arrive) and the members are
// read from it, so no member reads past the body and nothing past the limit
// is consumed. Member failures end the read and leave the record partly
// filled.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/UniquePtr.h"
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
    // Registers the members of the class (and of its record bases).
    virtual void enregisterAll() = 0;

    // Registers a member under the tag with a size limit (0: none), through
    // the adapter that fits its type: nested records and other Serializable
    // values directly, enumerations through SerializableEnum, flag sets
    // through SerializableBitFlags, everything else through
    // SerializableWrapper.
    template <class T>
    void enregister(std::uint32_t tag, T& member, std::uint64_t limit = 0)
    {
        if constexpr (std::is_base_of<Serializable, T>::value)
            m_registry.enregister(tag, member, limit);
        else if constexpr (std::is_enum<T>::value)
            m_registry.adopt(tag, base::UniquePtr<Serializable>(new SerializableEnum<T>(member)), limit);
        else if constexpr (detail::IsBitFlags<T>::value)
            m_registry.adopt(tag, base::UniquePtr<Serializable>(new SerializableBitFlags<T>(member)), limit);
        else
            m_registry.adopt(tag, base::UniquePtr<Serializable>(new SerializableWrapper<T>(member)), limit);
    }

    // Runs enregisterAll once per object.
    void enregisterOnce() const;

private:
    // Reads members until at least body bytes have been consumed.
    void readBody(io::InputStream& stream, std::uint32_t body);

    mutable bool m_registered;
    mutable MemberRegistry m_registry;
};

} // namespace svproto
} // namespace tamrix

// Makes a 32-bit enumeration member (or a plain unsigned 32-bit code)
// encodable: be32 4 and the number; empty and cleared at 0. The reader
// requires the size header 4 ("Wrong size header for this type") and stores
// the number without checking that it names an enumerator. The debug text
// is the number, signed for a named enumeration. Never owns the member.
#pragma once

#include "libio/InputShims.h"
#include "libio/OutputShims.h"
#include "libsvproto/Serializable.h"

#include <cstdint>
#include <type_traits>

namespace tamrix {
namespace svproto {

template <class E>
class SerializableEnum : public Serializable {
public:
    static_assert(sizeof(E) == 4, "a protocol enumeration has 32 bits");

    explicit SerializableEnum(E& member) : m_member(&member) {}

    void dump(io::OutputStream& stream, unsigned int) const override
    {
        if constexpr (std::is_enum<E>::value)
            stream << static_cast<int>(static_cast<std::int32_t>(*m_member));
        else
            stream << static_cast<unsigned int>(*m_member);
    }
    void serialize(io::OutputStream& stream) const override
    {
        stream << io::output_shims::be<std::uint32_t>(4)
               << io::output_shims::be<std::uint32_t>(static_cast<std::uint32_t>(*m_member));
    }
    void deserialize(io::InputStream& stream, std::uint64_t) override
    {
        expectSizeHeader(stream, 4);
        std::uint32_t value = 0;
        stream >> io::input_shims::be<std::uint32_t>(value);
        *m_member = static_cast<E>(value);
    }
    std::uint32_t size() const override { return 4; }
    bool empty() const override { return static_cast<std::uint32_t>(*m_member) == 0; }
    void clear() override { *m_member = static_cast<E>(0); }

private:
    E* m_member;
};

} // namespace svproto
} // namespace tamrix

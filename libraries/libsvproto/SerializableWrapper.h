// Makes a plain member encodable: holds a pointer to the member (never owns
// it) and forwards the six operations to the static overloads of
// Serializable for the member's type (primitives, lists, maps, MailAddress,
// Uri). Records register their plain members through it.
#pragma once

#include "libsvproto/Serializable.h"

namespace tamrix {
namespace svproto {

template <class T>
class SerializableWrapper : public Serializable {
public:
    explicit SerializableWrapper(T& member) : m_member(&member) {}

    void dump(io::OutputStream& stream, unsigned int indent) const override
    {
        Serializable::dump(*m_member, stream, indent);
    }
    void serialize(io::OutputStream& stream) const override { Serializable::serialize(*m_member, stream); }
    void deserialize(io::InputStream& stream, std::uint64_t limit) override
    {
        Serializable::deserialize(*m_member, stream, limit);
    }
    std::uint32_t size() const override { return Serializable::size(*m_member); }
    bool empty() const override { return Serializable::empty(*m_member); }
    void clear() override { Serializable::clear(*m_member); }

private:
    T* m_member;
};

} // namespace svproto
} // namespace tamrix

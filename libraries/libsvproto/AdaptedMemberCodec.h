// The codec of members of type T through the adapter that fits T
// (SerializableWrapper, SerializableEnum or SerializableBitFlags): each
// operation wraps the member in a short-lived adapter on the stack. One
// immutable instance per pair of adapter and type, shared by all records.
#pragma once

#include "libsvproto/MemberCodec.h"

namespace tamrix {
namespace svproto {

template <class Adapter, class T>
class AdaptedMemberCodec final : public MemberCodec {
public:
    static const AdaptedMemberCodec& instance()
    {
        static const AdaptedMemberCodec codec;
        return codec;
    }

    void dump(const void* member, io::OutputStream& stream, unsigned int indent) const override
    {
        adapt(member).dump(stream, indent);
    }
    void serialize(const void* member, io::OutputStream& stream) const override { adapt(member).serialize(stream); }
    void deserialize(void* member, io::InputStream& stream, std::uint64_t limit) const override
    {
        adapt(member).deserialize(stream, limit);
    }
    std::uint32_t size(const void* member) const override { return adapt(member).size(); }
    bool empty(const void* member) const override { return adapt(member).empty(); }
    void clear(void* member) const override { adapt(member).clear(); }

private:
    AdaptedMemberCodec() = default;

    // The adapters hold a mutable pointer; the const operations only read
    // through it.
    static Adapter adapt(const void* member) { return Adapter(*static_cast<T*>(const_cast<void*>(member))); }
};

} // namespace svproto
} // namespace tamrix

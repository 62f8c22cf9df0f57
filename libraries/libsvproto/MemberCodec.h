// How one member of a record class is written, read, measured and printed,
// given the member's address in an object of the class: the six operations
// of Serializable on a member that the codec does not hold. One codec
// serves every object of a class (and every member of the same type and
// adapter), so a record object carries no adapters of its own.
#pragma once

#include <cstdint>

namespace tamrix {
namespace io {
class InputStream;
class OutputStream;
} // namespace io

namespace svproto {

class MemberCodec {
public:
    virtual ~MemberCodec();

    virtual void dump(const void* member, io::OutputStream& stream, unsigned int indent) const = 0;
    virtual void serialize(const void* member, io::OutputStream& stream) const = 0;
    virtual void deserialize(void* member, io::InputStream& stream, std::uint64_t limit) const = 0;
    virtual std::uint32_t size(const void* member) const = 0;
    virtual bool empty(const void* member) const = 0;
    virtual void clear(void* member) const = 0;
};

} // namespace svproto
} // namespace tamrix

#include "libsvproto/SerializableStruct.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/MemoryDevice.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libsvproto/OverflowException.h"

#include <string>

namespace tamrix {
namespace svproto {

using io::input_shims::be;

SerializableStruct::SerializableStruct() : m_registered(false)
{
}

SerializableStruct::SerializableStruct(const SerializableStruct&) : Serializable(), m_registered(false)
{
}

SerializableStruct& SerializableStruct::operator=(const SerializableStruct&)
{
    return *this;
}

SerializableStruct::~SerializableStruct() = default;

void SerializableStruct::enregisterOnce() const
{
    if (m_registered)
        return;
    const_cast<SerializableStruct*>(this)->enregisterAll();
    m_registered = true;
}

void SerializableStruct::dump(io::OutputStream& stream, unsigned int indentation) const
{
    enregisterOnce();
    stream << "{ <length = " << size() << ">\n";
    for (const MemberRegistry::Members::value_type& member : m_registry.members()) {
        if (member.second->empty())
            continue;
        indent(stream, indentation + 2);
        stream << member.first << " = ";
        member.second->dump(stream, indentation + 2);
        stream << ";\n";
    }
    indent(stream, indentation);
    stream << '}';
}

void SerializableStruct::serialize(io::OutputStream& stream) const
{
    enregisterOnce();
    stream << io::output_shims::be<std::uint32_t>(size());
    for (const MemberRegistry::Members::value_type& member : m_registry.members()) {
        if (member.second->empty())
            continue;
        stream << io::output_shims::be<std::uint32_t>(member.first);
        member.second->serialize(stream);
    }
}

void SerializableStruct::deserialize(io::InputStream& stream, std::uint64_t limit)
{
    enregisterOnce();
    clear();
    std::uint32_t body = 0;
    stream >> be<std::uint32_t>(body);
    if (limit == 0) {
        readBody(stream, body);
        return;
    }
    if (body > limit)
        throw OverflowException(__FILE__, __LINE__);
    std::string bytes;
    stream >> io::input_shims::fixed_string(bytes, body);
    io::MemoryDevice device(bytes);
    io::InputStream inner(device);
    readBody(inner, body);
}

void SerializableStruct::readBody(io::InputStream& stream, std::uint32_t body)
{
    const std::int64_t start = stream.tell();
    while (stream.tell() - start < static_cast<std::int64_t>(body)) {
        std::uint32_t tag = 0;
        stream >> be<std::uint32_t>(tag);
        if (Serializable* member = m_registry.find(tag)) {
            member->deserialize(stream, m_registry.limit(tag));
        } else {
            std::uint32_t length = 0;
            stream >> be<std::uint32_t>(length) >> io::input_shims::skip(length);
        }
    }
}

std::uint32_t SerializableStruct::size() const
{
    enregisterOnce();
    std::uint32_t total = 0;
    for (const MemberRegistry::Members::value_type& member : m_registry.members())
        if (!member.second->empty())
            total += 8 + member.second->size();
    return total;
}

bool SerializableStruct::empty() const
{
    enregisterOnce();
    for (const MemberRegistry::Members::value_type& member : m_registry.members())
        if (!member.second->empty())
            return false;
    return true;
}

void SerializableStruct::clear()
{
    enregisterOnce();
    for (const MemberRegistry::Members::value_type& member : m_registry.members())
        member.second->clear();
}

} // namespace svproto
} // namespace tamrix

/*
 * Encodes records as lists of tagged members. The first object of a class asked for its registry
 * runs enregisterAll, filling a process-wide MemberRegistry for its dynamic type with each
 * member's tag, byte offset from the most-derived object start, codec and limit. Writing emits the
 * body size, then a be32 tag and the member's own wire form for every non-empty member, in the
 * registry's iteration order. Reading consumes tag after tag until the body size is used up,
 * skipping unknown tags by their size header. enregisterMember and setClassCode reach the registry
 * being filled through a thread-local record, so they work only inside that build.
 */
#include "libsvproto/SerializableStruct.h"

#include "libdebug/Assert.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/MemoryDevice.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libsvproto/ElementBudget.h"
#include "libsvproto/MemberCodec.h"
#include "libsvproto/OverflowException.h"

#include <limits>
#include <string>
#include <typeinfo>
#include <utility>

namespace tamrix {
namespace svproto {

using io::input_shims::be;

namespace {

// The registry that this thread's enregisterAll is filling, and for which
// object. Building runs no I/O, so no other fiber runs on the thread
// meanwhile.
struct Building {
    const SerializableStruct* object;
    MemberRegistry* registry;
};

// Null outside any build. BuildingScope saves and restores it, so a nested build returns to the
// outer one's record.
thread_local Building t_building = {nullptr, nullptr};

// The destructor restores the previous record even when enregisterAll throws.
class BuildingScope {
public:
    BuildingScope(const SerializableStruct& object, MemberRegistry& registry) : m_previous(t_building)
    {
        t_building = Building{&object, &registry};
    }
    ~BuildingScope() { t_building = m_previous; }
    BuildingScope(const BuildingScope&) = delete;
    BuildingScope& operator=(const BuildingScope&) = delete;

private:
    Building m_previous;
};

} // namespace

SerializableStruct::SerializableStruct() : m_registry(nullptr)
{
}

// The copy may be of another class than the original (a record base copied
// out of a combined record), so it finds its own class's registry.
SerializableStruct::SerializableStruct(const SerializableStruct&) : Serializable(), m_registry(nullptr)
{
}

// Assignment copies nothing here and leaves m_registry alone, since it belongs to this object's
// own dynamic class.
SerializableStruct& SerializableStruct::operator=(const SerializableStruct&)
{
    return *this;
}

SerializableStruct::~SerializableStruct() = default;

const MemberRegistry& SerializableStruct::registry() const
{
    if (m_registry != nullptr)
        return *m_registry;
    // A list of records makes one object after another of the same class:
    // the thread's last answer saves each of them the process-wide lock.
    // Registries live as long as the process, so the cached one stays valid.
    thread_local const std::type_info* t_lastClass = nullptr;
    thread_local const MemberRegistry* t_lastRegistry = nullptr;
    // typeid on *this yields the dynamic class, so a derived record gets its own registry and not
    // its base's.
    const std::type_info& type = typeid(*this);
    if (t_lastClass != nullptr && *t_lastClass == type) {
        m_registry = t_lastRegistry;
        return *m_registry;
    }
    // The callback points t_building at this object and the registry being filled, for the
    // enregisterAll calls. enregisterAll is not const, hence the const_cast.
    m_registry = &MemberRegistry::ofClass(type, [this](MemberRegistry& fresh) {
        const BuildingScope scope(*this, fresh);
        const_cast<SerializableStruct*>(this)->enregisterAll();
    });
    t_lastClass = &type;
    t_lastRegistry = m_registry;
    return *m_registry;
}

void SerializableStruct::enregisterMember(std::uint32_t tag, const void* member, const MemberCodec& codec,
                                          std::uint64_t limit)
{
    TAMRIX_ASSERT(t_building.object == this);
    // Offsets are taken from the most-derived object's start. The same offset then addresses the
    // member in every object of this dynamic class, whichever base subobject is used.
    const std::ptrdiff_t offset = static_cast<const char*>(member) - objectStart();
    TAMRIX_ASSERT(offset >= 0);
    t_building.registry->enregister(tag, offset, codec, limit);
}

void SerializableStruct::setClassCode(std::uint32_t code)
{
    TAMRIX_ASSERT(t_building.object == this);
    t_building.registry->setCode(code);
}

std::uint32_t SerializableStruct::classCode() const
{
    return registry().code();
}

const char* SerializableStruct::objectStart() const
{
    return static_cast<const char*>(dynamic_cast<const void*>(this));
}

void SerializableStruct::dump(io::OutputStream& stream, unsigned int indentation) const
{
    stream << "{ <length = " << size() << ">\n";
    const char* object = objectStart();
    for (const MemberRegistry::Members::value_type& entry : registry().members()) {
        const MemberRegistry::Member& member = entry.second;
        if (member.codec->empty(object + member.offset))
            continue;
        indent(stream, indentation + 2);
        stream << entry.first << " = ";
        member.codec->dump(object + member.offset, stream, indentation + 2);
        stream << ";\n";
    }
    indent(stream, indentation);
    stream << '}';
}

void SerializableStruct::serialize(io::OutputStream& stream) const
{
    // The header comes from size(), which skips exactly the empty members this loop skips, so the
    // header matches the bytes written.
    stream << io::output_shims::be<std::uint32_t>(size());
    const char* object = objectStart();
    for (const MemberRegistry::Members::value_type& entry : registry().members()) {
        const MemberRegistry::Member& member = entry.second;
        if (member.codec->empty(object + member.offset))
            continue;
        stream << io::output_shims::be<std::uint32_t>(entry.first);
        member.codec->serialize(object + member.offset, stream);
    }
}

void SerializableStruct::deserialize(io::InputStream& stream, std::uint64_t limit)
{
    // Clearing first leaves members absent from the message in their cleared state.
    clear();
    std::uint32_t body = 0;
    stream >> be<std::uint32_t>(body);
    if (limit == 0) {
        readBody(stream, body);
        return;
    }
    // With a limit, the whole body is bounded and read into memory, then parsed from a memory
    // device, so no member can read past the body. The element budget is limit times
    // ELEMENT_MEMORY_FACTOR, saturating at the largest uint64 when the product would overflow.
    if (body > limit)
        throw OverflowException(__FILE__, __LINE__);
    std::string bytes;
    stream >> io::input_shims::fixed_string(bytes, body);
    io::MemoryDevice device(bytes);
    io::InputStream inner(device);
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    const ElementBudget budget(limit > most / ELEMENT_MEMORY_FACTOR ? most : limit * ELEMENT_MEMORY_FACTOR);
    readBody(inner, body);
}

void SerializableStruct::readBody(io::InputStream& stream, std::uint32_t body)
{
    const MemberRegistry& members = registry();
    char* object = const_cast<char*>(objectStart());
    const std::int64_t start = stream.tell();
    // The loop ends once the bytes consumed since start reach the body size.
    while (stream.tell() - start < static_cast<std::int64_t>(body)) {
        std::uint32_t tag = 0;
        stream >> be<std::uint32_t>(tag);
        if (const MemberRegistry::Member* member = members.find(tag)) {
            member->codec->deserialize(object + member->offset, stream, member->limit);
        } else {
            // An unknown tag is skipped by its size header, so members this class does not
            // register are passed over.
            std::uint32_t length = 0;
            stream >> be<std::uint32_t>(length) >> io::input_shims::skip(length);
        }
    }
}

std::uint32_t SerializableStruct::size() const
{
    const char* object = objectStart();
    std::uint32_t total = 0;
    for (const MemberRegistry::Members::value_type& entry : registry().members()) {
        const MemberRegistry::Member& member = entry.second;
        // The 8 is the 4-byte tag plus the 4-byte size header, so one non-empty member with 4
        // bytes of content adds 12.
        if (!member.codec->empty(object + member.offset))
            total += 8 + member.codec->size(object + member.offset);
    }
    return total;
}

// A record with no non-empty member, or no registered member at all, is empty.
bool SerializableStruct::empty() const
{
    const char* object = objectStart();
    for (const MemberRegistry::Members::value_type& entry : registry().members())
        if (!entry.second.codec->empty(object + entry.second.offset))
            return false;
    return true;
}

void SerializableStruct::clear()
{
    char* object = const_cast<char*>(objectStart());
    for (const MemberRegistry::Members::value_type& entry : registry().members())
        entry.second.codec->clear(object + entry.second.offset);
}

} // namespace svproto
} // namespace tamrix

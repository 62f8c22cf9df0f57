/*
 * Converts row index values to and from object-id arcs, one component per index column in order.
 * encode appends each value's arcs to out. decode hands each component the current position and
 * takes back the position after its arcs, so all arcs must be consumed exactly. Malformed input
 * throws InvalidObjectId, an invalid-argument exception. An arc above 255 in a string or address
 * throws out-of-range.
 */
#include "libsnmp/table/ObjectIdConverter.h"

#include "libbase/Maybe.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"

namespace tamrix {
namespace snmp {
namespace table {

namespace {

// Derives from the invalid-argument exception, so callers catching that type also catch it.
class InvalidObjectId : public debug::InvalidArgumentException {
public:
    InvalidObjectId(const char* file, unsigned int line)
        : debug::InvalidArgumentException("invalid object ID", file, line) {}
};

void checkType(const data::Value& value, data::ValueType type)
{
    // A value of the wrong type cannot be encoded by this component.
    if (value.type() != type)
        throw InvalidObjectId(__FILE__, __LINE__);
}

unsigned char octet(unsigned int arc)
{
    // String and address arcs must fit one byte; 256 throws.
    if (arc > 255)
        throw debug::OutOfRangeException("numeric overflow", __FILE__, __LINE__);
    return static_cast<unsigned char>(arc);
}

// The arcs from position to position + count, which must exist.
void requireArcs(const data::ObjectId& arcs, unsigned long position, unsigned long count)
{
    // Compares before subtracting, so size minus position never wraps. Example: size 5, position
    // 3, count 2 passes; count 3 throws.
    if (position > arcs.size() || arcs.size() - position < count)
        throw InvalidObjectId(__FILE__, __LINE__);
}

// Only the specialisations below exist, so other value types do not compile.
template <data::ValueType T>
class ComponentImpl;

template <>
class ComponentImpl<data::VALUE_INTEGER32> : public ObjectIdConverter::Component {
public:
    void encode(const data::Value& value, data::ObjectId& out) const override
    {
        checkType(value, data::VALUE_INTEGER32);
        const int number = value.get<int>();
        // A negative integer has no arc form.
        if (number < 0)
            throw InvalidObjectId(__FILE__, __LINE__);
        out.push_back(static_cast<unsigned int>(number));
    }

    unsigned long decode(const data::ObjectId& arcs, unsigned long position, data::Value& value) const override
    {
        requireArcs(arcs, position, 1);
        // Arcs above the largest Integer32 are refused, so the cast never yields a negative value.
        if (arcs[position] > 2147483647u)
            throw InvalidObjectId(__FILE__, __LINE__);
        value = data::Value::make<data::VALUE_INTEGER32>(static_cast<int>(arcs[position]));
        return position + 1;
    }
};

template <>
class ComponentImpl<data::VALUE_UNSIGNED32> : public ObjectIdConverter::Component {
public:
    void encode(const data::Value& value, data::ObjectId& out) const override
    {
        checkType(value, data::VALUE_UNSIGNED32);
        out.push_back(value.get<unsigned int>());
    }

    unsigned long decode(const data::ObjectId& arcs, unsigned long position, data::Value& value) const override
    {
        requireArcs(arcs, position, 1);
        // Every arc is a valid Unsigned32.
        value = data::Value::make<data::VALUE_UNSIGNED32>(arcs[position]);
        return position + 1;
    }
};

// IPv4 only: a sixteen-arc IPv6 name could not be read back as one value,
// so such values are refused when encoding.
template <>
class ComponentImpl<data::VALUE_IPADDRESS> : public ObjectIdConverter::Component {
public:
    void encode(const data::Value& value, data::ObjectId& out) const override
    {
        checkType(value, data::VALUE_IPADDRESS);
        const net::IpAddress& address = value.get<net::IpAddress>();
        if (address.version() != net::IPV4)
            throw InvalidObjectId(__FILE__, __LINE__);
        // One arc per address byte.
        for (std::size_t i = 0; i < 4; ++i)
            out.push_back(address.data()[i]);
    }

    unsigned long decode(const data::ObjectId& arcs, unsigned long position, data::Value& value) const override
    {
        // Exactly four arcs, each checked to be a byte.
        requireArcs(arcs, position, 4);
        unsigned char bytes[4];
        for (std::size_t i = 0; i < 4; ++i)
            bytes[i] = octet(arcs[position + i]);
        value = data::Value::make<data::VALUE_IPADDRESS>(net::IpAddress(bytes, 4));
        return position + 4;
    }
};

template <>
class ComponentImpl<data::VALUE_OBJECT_ID> : public ObjectIdConverter::Component {
public:
    explicit ComponentImpl(ObjectIdConverterFlags flags) : m_flags(flags) {}

    void encode(const data::Value& value, data::ObjectId& out) const override
    {
        checkType(value, data::VALUE_OBJECT_ID);
        const data::ObjectId& id = value.get<data::ObjectId>();
        // Without IMPLIED a length arc comes first. Example: {1,3,6} encodes as 3,1,3,6, or 1,3,6
        // when implied.
        if (!(m_flags & IMPLIED))
            out.push_back(static_cast<unsigned int>(id.size()));
        out.insert(out.end(), id.begin(), id.end());
    }

    unsigned long decode(const data::ObjectId& arcs, unsigned long position, data::Value& value) const override
    {
        // Implied takes every arc left, so it only fits the last component.
        unsigned long count = arcs.size() > position ? arcs.size() - position : 0;
        if (!(m_flags & IMPLIED)) {
            requireArcs(arcs, position, 1);
            // Reads the length and moves past it. Example: arcs [5,3,1,3,6] at position 1 give
            // count 3 and value {1,3,6}, returning 5.
            count = arcs[position++];
            requireArcs(arcs, position, count);
        }
        value = data::Value::make<data::VALUE_OBJECT_ID>(
            data::ObjectId(arcs.begin() + static_cast<long>(position), arcs.begin() + static_cast<long>(position + count)));
        return position + count;
    }

private:
    ObjectIdConverterFlags m_flags;
};

template <>
class ComponentImpl<data::VALUE_OCTET_STRING> : public ObjectIdConverter::Component {
public:
    ComponentImpl(ObjectIdConverterFlags flags, base::Maybe<unsigned long> length) : m_flags(flags), m_length(length) {}

    void encode(const data::Value& value, data::ObjectId& out) const override
    {
        checkType(value, data::VALUE_OCTET_STRING);
        const data::OctetString& octets = value.get<data::OctetString>();
        // A fixed length writes no length arc but demands the exact size.
        if (m_length.isSet()) {
            if (octets.size() != m_length.value())
                throw InvalidObjectId(__FILE__, __LINE__);
        } else if (!(m_flags & IMPLIED)) {
            // Without a fixed length or IMPLIED, the size goes first as a length arc.
            out.push_back(static_cast<unsigned int>(octets.size()));
        }
        out.insert(out.end(), octets.begin(), octets.end());
    }

    unsigned long decode(const data::ObjectId& arcs, unsigned long position, data::Value& value) const override
    {
        unsigned long count = arcs.size() > position ? arcs.size() - position : 0;
        if (m_length.isSet()) {
            // A fixed-length string consumes exactly that many arcs.
            count = m_length.value();
            requireArcs(arcs, position, count);
        } else if (!(m_flags & IMPLIED)) {
            requireArcs(arcs, position, 1);
            count = arcs[position++];
            requireArcs(arcs, position, count);
        }
        data::OctetString octets;
        octets.reserve(count);
        // Each arc must be a byte or octet throws.
        for (unsigned long i = 0; i < count; ++i)
            octets.push_back(octet(arcs[position + i]));
        value = data::Value::make<data::VALUE_OCTET_STRING>(octets);
        return position + count;
    }

private:
    ObjectIdConverterFlags m_flags;
    base::Maybe<unsigned long> m_length;
};

} // namespace

ObjectIdConverter::Component::~Component() = default;

ObjectIdConverter::ObjectIdConverter() = default;

ObjectIdConverter::~ObjectIdConverter() = default;

void ObjectIdConverter::addColumn(data::ValueType type)
{
    // Object ids and octet strings added here carry a length arc; any type outside these five
    // fails the assertion.
    switch (type) {
    case data::VALUE_INTEGER32:
        m_components.push_back(base::make_shared<ComponentImpl<data::VALUE_INTEGER32>>());
        return;
    case data::VALUE_UNSIGNED32:
        m_components.push_back(base::make_shared<ComponentImpl<data::VALUE_UNSIGNED32>>());
        return;
    case data::VALUE_IPADDRESS:
        m_components.push_back(base::make_shared<ComponentImpl<data::VALUE_IPADDRESS>>());
        return;
    case data::VALUE_OBJECT_ID:
        addObjectId(ObjectIdConverterFlags());
        return;
    case data::VALUE_OCTET_STRING:
        addOctetString(ObjectIdConverterFlags());
        return;
    default:
        TAMRIX_FAIL("invalid index type");
    }
}

void ObjectIdConverter::addObjectId(ObjectIdConverterFlags flags)
{
    m_components.push_back(base::make_shared<ComponentImpl<data::VALUE_OBJECT_ID>>(flags));
}

void ObjectIdConverter::addOctetString(ObjectIdConverterFlags flags)
{
    m_components.push_back(
        base::make_shared<ComponentImpl<data::VALUE_OCTET_STRING>>(flags, base::Maybe<unsigned long>()));
}

// A fixed-length string writes no length arc.
void ObjectIdConverter::addFixedOctetString(unsigned long length)
{
    m_components.push_back(base::make_shared<ComponentImpl<data::VALUE_OCTET_STRING>>(
        ObjectIdConverterFlags(), base::Maybe<unsigned long>(length)));
}

void ObjectIdConverter::encode(const std::vector<data::Value>& values, data::ObjectId& out) const
{
    // One value per component is required.
    if (values.size() != m_components.size())
        throw InvalidObjectId(__FILE__, __LINE__);
    // Arcs are appended after whatever out already holds, such as the prefix and column.
    for (std::size_t i = 0; i < values.size(); ++i)
        m_components[i]->encode(values[i], out);
}

void ObjectIdConverter::decode(const data::ObjectId& arcs, std::vector<data::Value>& values) const
{
    // Without components only an empty arc list is accepted.
    if (m_components.empty()) {
        if (!arcs.empty())
            throw InvalidObjectId(__FILE__, __LINE__);
        return;
    }
    unsigned long position = 0;
    for (const base::SharedPtr<Component>& component : m_components) {
        // Each component is entered only with at least one arc left.
        if (position >= arcs.size())
            throw InvalidObjectId(__FILE__, __LINE__);
        data::Value value;
        position = component->decode(arcs, position, value);
        // Values are appended to whatever the vector already holds.
        values.push_back(value);
    }
    // Leftover arcs are refused. Example: one Integer32 component with arcs [4,7] stops at
    // position 1 of 2 and throws.
    if (position != arcs.size())
        throw InvalidObjectId(__FILE__, __LINE__);
}

} // namespace table
} // namespace snmp
} // namespace tamrix

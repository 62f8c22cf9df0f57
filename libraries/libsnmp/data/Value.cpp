/*
 * Sets which value kinds each payload type may carry, and orders SNMP values by kind number first,
 * then by payload within a kind. Payloads are compared with their own operator< only. Equality and
 * ordering both reject kinds outside VALUE_NULL to VALUE_END_OF_MIB_VIEW, and values of a kind
 * without payload are all equal.
 */
#include "libsnmp/data/Value.h"

#include "libdebug/Assert.h"

#include <algorithm>
#include <cstring>

namespace tamrix {
namespace snmp {
namespace data {

// Lets the value_types lists below name two kinds with |.
ValueTypes operator|(ValueType a, ValueType b)
{
    return ValueTypes(a) | ValueTypes(b);
}

// Each payload type lists the kinds whose values hold it: unsigned int serves both Unsigned32 and
// Counter32, and OctetString serves both OCTET STRING and Opaque.
const ValueTypes ValueTraits<int>::value_types(VALUE_INTEGER32);
const ValueTypes ValueTraits<unsigned int>::value_types(VALUE_UNSIGNED32 | VALUE_COUNTER32);
const ValueTypes ValueTraits<unsigned long>::value_types(VALUE_COUNTER64);
const ValueTypes ValueTraits<base::Timediff>::value_types(VALUE_TIMETICKS);
const ValueTypes ValueTraits<net::IpAddress>::value_types(VALUE_IPADDRESS);
const ValueTypes ValueTraits<ObjectId>::value_types(VALUE_OBJECT_ID);
const ValueTypes ValueTraits<OctetString>::value_types(VALUE_OCTET_STRING | VALUE_OPAQUE);
const ValueTypes ValueTraits<NoSuchObject>::value_types(VALUE_NO_SUCH_OBJECT);
const ValueTypes ValueTraits<NoSuchInstance>::value_types(VALUE_NO_SUCH_INSTANCE);
const ValueTypes ValueTraits<EndOfMibView>::value_types(VALUE_END_OF_MIB_VIEW);

Value toOctetString(const void* data, std::size_t length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // The length bytes at data are copied into the value, and a length of 0 gives an empty string.
    return Value::make<VALUE_OCTET_STRING>(OctetString(bytes, bytes + length));
}

namespace {

void checkType(ValueType type)
{
    if (type < VALUE_NULL || type > VALUE_END_OF_MIB_VIEW)
        TAMRIX_FAIL("invalid SNMP type");
}

// Family first, then the 16 octets as unsigned bytes.
int compareAddresses(const net::IpAddress& a, const net::IpAddress& b)
{
    if (a.version() != b.version())
        return a.version() < b.version() ? -1 : 1;
    return std::memcmp(a.data(), b.data(), 16);
}

template <class T>
int compare(const T& a, const T& b)
{
    // Only operator< is used, so ObjectId and OctetString compare element by element, with a
    // shorter prefix first: 1.3 < 1.3.6 < 1.4.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Negative, zero or positive; both values of the same kind.
int compareSameKind(const Value& a, const Value& b)
{
    switch (a.type()) {
    case VALUE_INTEGER32:
        return compare(a.get<int>(), b.get<int>());
    case VALUE_UNSIGNED32:
    case VALUE_COUNTER32:
        // Unsigned32 and Counter32 share the unsigned int payload, as their value_types entry
        // says.
        return compare(a.get<unsigned int>(), b.get<unsigned int>());
    case VALUE_COUNTER64:
        return compare(a.get<unsigned long>(), b.get<unsigned long>());
    case VALUE_TIMETICKS:
        return compare(a.get<base::Timediff>().seconds(), b.get<base::Timediff>().seconds());
    case VALUE_IPADDRESS:
        return compareAddresses(a.get<net::IpAddress>(), b.get<net::IpAddress>());
    case VALUE_OBJECT_ID:
        return compare(a.get<ObjectId>(), b.get<ObjectId>());
    case VALUE_OCTET_STRING:
    case VALUE_OPAQUE:
        return compare(a.get<OctetString>(), b.get<OctetString>());
    case VALUE_NULL:
    case VALUE_NO_SUCH_OBJECT:
    case VALUE_NO_SUCH_INSTANCE:
    case VALUE_END_OF_MIB_VIEW:
        // These kinds carry no payload, so two values of one of them are always equal.
        return 0;
    }
    // Reached only for a kind outside the enumeration.
    TAMRIX_FAIL("invalid SNMP type");
}

} // namespace

bool operator==(const Value& a, const Value& b)
{
    checkType(a.type());
    checkType(b.type());
    if (a.type() != b.type())
        return false;
    // Comparing the seconds with == makes a NaN TimeTicks unequal to itself, where compareSameKind
    // would report 0 and call them equal.
    if (a.type() == VALUE_TIMETICKS)
        return a.get<base::Timediff>().seconds() == b.get<base::Timediff>().seconds();
    return compareSameKind(a, b) == 0;
}

bool operator<(const Value& a, const Value& b)
{
    checkType(a.type());
    checkType(b.type());
    // Values of different kinds order by kind number, whatever their payloads.
    if (a.type() != b.type())
        return a.type() < b.type();
    return compareSameKind(a, b) < 0;
}

} // namespace data
} // namespace snmp
} // namespace tamrix

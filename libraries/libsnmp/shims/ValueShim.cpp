/*
 * Reads and writes the kind and contents of a binding's value by handing the work to the SMI
 * shims. The kind comes from the identifier octet: the context tags 0x80 to 0x82 mark the three
 * exception values, and every other octet goes through the SMI type table. A second shim, given
 * that kind, then decodes the contents. Unsigned32 and Counter32 share one coding, as do
 * OctetString and Opaque; each pair differs only in the kind of Value built. Timeticks travel as
 * hundredths of a second and are held as a Timediff in seconds.
 */
#include "libsnmp/shims/ValueShim.h"

#include "libdebug/Assert.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/OutputStream.h"
#include "libsnmp/shims/Asn1Shims.h"
#include "libsnmp/shims/SmiShims.h"

#include <cmath>

namespace tamrix {
namespace snmp {
namespace shims {
namespace in {

void value_type_shim::parse(io::InputStream& stream) const
{
    unsigned int tag = 0;
    stream >> asn1_tag(tag);
    switch (tag) {
    case 0x80:
        m_target = data::VALUE_NO_SUCH_OBJECT;
        return;
    case 0x81:
        m_target = data::VALUE_NO_SUCH_INSTANCE;
        return;
    case 0x82:
        m_target = data::VALUE_END_OF_MIB_VIEW;
        return;
    default:
        break;
    }
    // Unknown octets fail here as unsupported; SEQUENCE is a valid SMI type but not a value, so it
    // is refused separately.
    const data::SmiType type = toSmiType(tag);
    if (type == data::SMI_SEQUENCE)
        throw io::ParseFailed("SNMP value type invalid", __FILE__, __LINE__);
    // The SmiType value is carried over unchanged, and the printer casts back the same way.
    m_target = static_cast<data::ValueType>(type);
}

void value_shim::parse(io::InputStream& stream) const
{
    using data::Value;
    // Reset first, so a throw from any reader below leaves a default Value instead of the previous
    // one.
    m_target = Value();
    switch (m_type) {
    case data::VALUE_NULL:
        stream >> smi_null();
        return;
    case data::VALUE_INTEGER32: {
        int32_t v = 0;
        stream >> smi_integer32(v);
        m_target = Value::make<data::VALUE_INTEGER32>(static_cast<int>(v));
        return;
    }
    case data::VALUE_UNSIGNED32:
    case data::VALUE_COUNTER32: {
        uint32_t v = 0;
        stream >> smi_unsigned32(v);
        m_target = m_type == data::VALUE_UNSIGNED32 ? Value::make<data::VALUE_UNSIGNED32>(static_cast<unsigned int>(v))
                                                    : Value::make<data::VALUE_COUNTER32>(static_cast<unsigned int>(v));
        return;
    }
    case data::VALUE_COUNTER64: {
        uint64_t v = 0;
        stream >> smi_unsigned64(v);
        m_target = Value::make<data::VALUE_COUNTER64>(static_cast<unsigned long>(v));
        return;
    }
    case data::VALUE_TIMETICKS: {
        uint32_t v = 0;
        stream >> smi_unsigned32(v);
        // Ticks are hundredths of a second, so 12345 becomes 123.45 seconds.
        m_target = Value::make<data::VALUE_TIMETICKS>(base::Timediff(v / 100.0));
        return;
    }
    case data::VALUE_IPADDRESS: {
        data::OctetString octets;
        stream >> smi_octet_string(octets);
        // Only 4-octet and 16-octet addresses are accepted.
        if (octets.size() != 4 && octets.size() != 16)
            throw io::ParseFailed("SMIv2 IpAddress invalid", __FILE__, __LINE__);
        m_target = Value::make<data::VALUE_IPADDRESS>(net::IpAddress(octets.data(), octets.size()));
        return;
    }
    case data::VALUE_OBJECT_ID: {
        data::ObjectId id;
        stream >> smi_object_id(id);
        m_target = Value::make<data::VALUE_OBJECT_ID>(id);
        return;
    }
    case data::VALUE_OCTET_STRING:
    case data::VALUE_OPAQUE: {
        data::OctetString octets;
        stream >> smi_octet_string(octets);
        m_target = m_type == data::VALUE_OCTET_STRING ? Value::make<data::VALUE_OCTET_STRING>(octets)
                                                      : Value::make<data::VALUE_OPAQUE>(octets);
        return;
    }
    // Exception values must still carry empty contents, which the null reader checks.
    case data::VALUE_NO_SUCH_OBJECT:
        stream >> smi_null();
        m_target = Value::make<data::VALUE_NO_SUCH_OBJECT>();
        return;
    case data::VALUE_NO_SUCH_INSTANCE:
        stream >> smi_null();
        m_target = Value::make<data::VALUE_NO_SUCH_INSTANCE>();
        return;
    case data::VALUE_END_OF_MIB_VIEW:
        stream >> smi_null();
        m_target = Value::make<data::VALUE_END_OF_MIB_VIEW>();
        return;
    }
    // Reached only for a kind outside the enumeration.
    TAMRIX_FAIL("invalid SNMP type");
}

} // namespace in

namespace out {

void value_type_shim::print(io::OutputStream& stream) const
{
    switch (m_type) {
    case data::VALUE_NO_SUCH_OBJECT:
        stream << asn1_tag(0x80);
        return;
    case data::VALUE_NO_SUCH_INSTANCE:
        stream << asn1_tag(0x81);
        return;
    case data::VALUE_END_OF_MIB_VIEW:
        stream << asn1_tag(0x82);
        return;
    default:
        break;
    }
    // Only kinds in this range are cast straight to SmiType, so anything else is refused before
    // the cast.
    if (m_type < data::VALUE_NULL || m_type > data::VALUE_OPAQUE)
        TAMRIX_FAIL("invalid SNMP value type");
    stream << smi_type(static_cast<data::SmiType>(m_type));
}

void value_shim::print(io::OutputStream& stream) const
{
    switch (m_value.type()) {
    case data::VALUE_NULL:
    case data::VALUE_NO_SUCH_OBJECT:
    case data::VALUE_NO_SUCH_INSTANCE:
    case data::VALUE_END_OF_MIB_VIEW:
        // All four kinds write a zero length; the identifier octet from value_type_shim tells them
        // apart.
        stream << smi_null();
        return;
    case data::VALUE_INTEGER32:
        stream << smi_integer32(m_value.get<int>());
        return;
    case data::VALUE_UNSIGNED32:
    case data::VALUE_COUNTER32:
        stream << smi_unsigned32(m_value.get<unsigned int>());
        return;
    case data::VALUE_COUNTER64:
        stream << smi_unsigned64(m_value.get<unsigned long>());
        return;
    case data::VALUE_TIMETICKS: {
        // Hundredths of a second, rounded down and wrapped at 2^32 like the
        // counter they are. A product that misses a whole number only by the
        // rounding of the binary fraction counts as that number, so that
        // ticks read as n / 100 seconds are written as n again.
        const double exact = m_value.get<base::Timediff>().seconds() * 100.0;
        const double nearest = std::round(exact);
        // For example, 0.29 s times 100 gives 28.999999999999996, which counts as 29, while 0.295
        // s gives 29.5, which floors to 29.
        const double hundredths =
            std::fabs(exact - nearest) <= 1e-9 * std::fmax(1.0, std::fabs(exact)) ? nearest : std::floor(exact);
        // Reduces modulo 2^32 with floor so that negatives wrap too: 2^32 + 5 hundredths gives 5,
        // and -1 gives 4294967295.
        const double wrapped = hundredths - std::floor(hundredths / 4294967296.0) * 4294967296.0;
        // An infinite or NaN duration leaves wrapped NaN, which cannot be converted to an integer,
        // so it is written as 0.
        const uint32_t ticks = std::isfinite(wrapped) ? static_cast<uint32_t>(wrapped) : 0;
        stream << smi_unsigned32(ticks);
        return;
    }
    case data::VALUE_IPADDRESS: {
        const net::IpAddress& address = m_value.get<net::IpAddress>();
        // Written as an octet string of the address's own size, which matches the 4 or 16 octets
        // the reader accepts.
        stream << smi_octet_string(address.data(), address.size());
        return;
    }
    case data::VALUE_OBJECT_ID:
        stream << smi_object_id(m_value.get<data::ObjectId>());
        return;
    case data::VALUE_OCTET_STRING:
    case data::VALUE_OPAQUE: {
        const data::OctetString& octets = m_value.get<data::OctetString>();
        stream << smi_octet_string(octets.data(), octets.size());
        return;
    }
    }
    TAMRIX_FAIL("invalid SNMP type");
}

} // namespace out
} // namespace shims
} // namespace snmp
} // namespace tamrix

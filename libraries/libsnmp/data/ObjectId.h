// SNMP object identifiers: a sequence of unsigned 32-bit arcs, ordered arc by
// arc with a proper prefix first (the plain vector order). Given a dotted
// decimal text or a parent id and arcs; produces ids and the well-known ids
// of the agent. A text that is not a dotted list of decimal numbers throws
// debug::InvalidArgumentException "not a number" or
// debug::OutOfRangeException "numeric underflow" / "numeric overflow". The
// wire limits (2 to 128 arcs) belong to the BER coding, not to this type.
#pragma once

#include <string>
#include <vector>

namespace tamrix {
namespace snmp {
namespace data {

using ObjectId = std::vector<unsigned int>;

// Fewest and most arcs an id may have on the wire, and the longest octet
// string.
constexpr unsigned long SMI_OBJECT_ID_MIN = 2;
constexpr unsigned long SMI_OBJECT_ID_MAX = 128;
constexpr unsigned long SMI_OCTET_STRING_MAX = 65535;

// A copy of id with arc appended.
ObjectId toObjectId(const ObjectId& id, unsigned int arc);
// "1.3.6.1": every piece between dots is one decimal arc.
ObjectId toObjectId(const std::string& text);
// prefix followed by the arcs of text.
ObjectId toObjectId(const ObjectId& prefix, const std::string& text);

// "1.3.6.1", the empty id as "".
std::string toString(const ObjectId& id);

// Inline variables: every translation unit that includes this header
// builds them before its own constants, so constants of other modules may
// be made from them.
inline const ObjectId OID_ISO = toObjectId(std::string("1"));
inline const ObjectId OID_ORG = toObjectId(OID_ISO, 3);
inline const ObjectId OID_DOD = toObjectId(OID_ORG, 6);
inline const ObjectId OID_INTERNET = toObjectId(OID_DOD, 1);
inline const ObjectId OID_MGMT = toObjectId(OID_INTERNET, 2);
inline const ObjectId OID_MIB_2 = toObjectId(OID_MGMT, 1);
inline const ObjectId OID_SYSTEM = toObjectId(OID_MIB_2, 1);
inline const ObjectId OID_APPLICATION = toObjectId(OID_MIB_2, 27);
inline const ObjectId OID_APPL_TCP_PROTO_ID = toObjectId(OID_APPLICATION, 4);
inline const ObjectId OID_APPL_UDP_PROTO_ID = toObjectId(OID_APPLICATION, 5);
inline const ObjectId OID_PRIVATE = toObjectId(OID_INTERNET, 4);
inline const ObjectId OID_ENTERPRISES = toObjectId(OID_PRIVATE, 1);
// The one-arc instance suffix of a scalar: 0.
inline const ObjectId OID_SCALAR_INSTANCE = toObjectId(std::string("0"));

} // namespace data
} // namespace snmp
} // namespace tamrix

// The object identifiers of the daemon's MIB, all below the maker's arc
// under enterprises (SORVANE_ENTERPRISE_ARC, a build constant). P =
// OID_SORVANE_PUBLIC holds the groups 1 (global) to 10 (fridge); a scalar's
// value is at its id followed by 0, a table's cell at id.1.column.row, a
// scalar group's column at id.column.0. Inline variables: built in order,
// before the constants of any translation unit that includes this header.
#pragma once

#include "libsnmp/data/ObjectId.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

constexpr unsigned int SORVANE_ENTERPRISE_ARC = 61847;

using tamrix::snmp::data::ObjectId;
using tamrix::snmp::data::toObjectId;

inline const ObjectId OID_TAMRIX_MIB = toObjectId(tamrix::snmp::data::OID_ENTERPRISES, SORVANE_ENTERPRISE_ARC);
inline const ObjectId OID_TAMRIX_PRODUCTS = toObjectId(OID_TAMRIX_MIB, 1);
inline const ObjectId OID_SORVANE_MIB = toObjectId(OID_TAMRIX_PRODUCTS, 1);
inline const ObjectId OID_SORVANE_MIB_OBJECTS = toObjectId(OID_SORVANE_MIB, 1);
inline const ObjectId OID_SORVANE_PUBLIC = toObjectId(OID_SORVANE_MIB_OBJECTS, 1);
inline const ObjectId OID_SORVANE_GLOBAL = toObjectId(OID_SORVANE_PUBLIC, 1);
inline const ObjectId OID_PRODUCT_NAME = toObjectId(OID_SORVANE_GLOBAL, 1);
inline const ObjectId OID_PRODUCT_VERSION = toObjectId(OID_SORVANE_GLOBAL, 2);
inline const ObjectId OID_PRODUCT_VCSID = toObjectId(OID_SORVANE_GLOBAL, 3);
inline const ObjectId OID_LAST_START = toObjectId(OID_SORVANE_GLOBAL, 4);
inline const ObjectId OID_SERVICE_IN = toObjectId(OID_SORVANE_PUBLIC, 2);
inline const ObjectId OID_SMTP_SERVICE_IN = toObjectId(OID_SORVANE_PUBLIC, 3);
inline const ObjectId OID_MAILTYPE_IN = toObjectId(OID_SORVANE_PUBLIC, 4);
inline const ObjectId OID_SMTP_ERROR_IN = toObjectId(OID_SORVANE_PUBLIC, 5);
inline const ObjectId OID_SMTP_CONNECTION_IN = toObjectId(OID_SORVANE_PUBLIC, 6);
inline const ObjectId OID_SERVICE_OUT = toObjectId(OID_SORVANE_PUBLIC, 7);
inline const ObjectId OID_SMTP_SERVICE_OUT = toObjectId(OID_SORVANE_PUBLIC, 8);
inline const ObjectId OID_SMTP_CONNECTION_OUT = toObjectId(OID_SORVANE_PUBLIC, 9);
inline const ObjectId OID_FRIDGE = toObjectId(OID_SORVANE_PUBLIC, 10);

} // namespace snmp
} // namespace sorvane
} // namespace tamrix

/*
 * Encodes a service protocol as an OBJECT IDENTIFIER and fails on anything but SMTP.
 */
#include "snmp/ServiceProtocolEncoder.h"

#include "libdebug/Assert.h"
#include "libsnmp/data/ObjectId.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

tamrix::snmp::data::Value ServiceProtocolEncoder::operator()(const mgmt::ServiceProtocol& protocol) const
{
    if (protocol != mgmt::PROTOCOL_SMTP)
        TAMRIX_FAIL("invalid service protocol");
    // 25 is SMTP's well-known TCP port, appended as the last arc.
    return tamrix::snmp::data::Value::make<tamrix::snmp::data::VALUE_OBJECT_ID>(
        tamrix::snmp::data::toObjectId(tamrix::snmp::data::OID_APPL_TCP_PROTO_ID, 25));
}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix

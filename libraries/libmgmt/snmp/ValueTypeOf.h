// The SNMP type of the values an encoder class makes, which a row
// converter records for the column: the class's TYPE constant, or for the
// agent's textual-convention encoders (which carry none) the type fixed
// here. An encoder without either does not compile as a column.
#pragma once

#include "libsnmp/data/Value.h"
#include "libsnmp/tc/DateAndTimeEncoder.h"
#include "libsnmp/tc/InetAddressEncoder.h"
#include "libsnmp/tc/InetAddressTypeEncoder.h"
#include "libsnmp/tc/InetPortEncoder.h"
#include "libsnmp/tc/SnmpAdminStringEncoder.h"
#include "libsnmp/tc/StringEncoder.h"

namespace tamrix {
namespace mgmt {
namespace snmp {

template <class Encoder>
struct ValueTypeOf {
    static constexpr tamrix::snmp::data::ValueType value = Encoder::TYPE;
};

#define TAMRIX_MGMT_SNMP_VALUE_TYPE_OF(Encoder, type)                          \
    template <>                                                                \
    struct ValueTypeOf<tamrix::snmp::tc::Encoder> {                            \
        static constexpr tamrix::snmp::data::ValueType value = tamrix::snmp::data::type; \
    }

TAMRIX_MGMT_SNMP_VALUE_TYPE_OF(InetAddressTypeEncoder, VALUE_INTEGER32);
TAMRIX_MGMT_SNMP_VALUE_TYPE_OF(InetAddressEncoder, VALUE_OCTET_STRING);
TAMRIX_MGMT_SNMP_VALUE_TYPE_OF(InetPortEncoder, VALUE_UNSIGNED32);
TAMRIX_MGMT_SNMP_VALUE_TYPE_OF(StringEncoder, VALUE_OCTET_STRING);
TAMRIX_MGMT_SNMP_VALUE_TYPE_OF(SnmpAdminStringEncoder, VALUE_OCTET_STRING);
TAMRIX_MGMT_SNMP_VALUE_TYPE_OF(DateAndTimeEncoder, VALUE_OCTET_STRING);

#undef TAMRIX_MGMT_SNMP_VALUE_TYPE_OF

} // namespace snmp
} // namespace mgmt
} // namespace tamrix

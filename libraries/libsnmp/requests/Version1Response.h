// Puts a response PDU, formed by the request layer in SNMPv2 terms, into
// the terms of SNMPv1 for a version-1 request (RFC 3584, section 4.4): an
// error status SNMPv1 lacks becomes noSuchName for a name the agent cannot
// serve or write (noAccess, notWritable, noCreation, inconsistentName,
// authorizationError, readOnly), badValue for a value it refuses
// (wrongType, wrongLength, wrongEncoding, wrongValue, inconsistentValue)
// and genErr for the rest; a response without error that carries an
// exception value (noSuchObject, noSuchInstance, endOfMibView) becomes
// noSuchName naming the first such variable and repeats the requested
// variables, since SNMPv1 has no exception values. Never fails.
#pragma once

#include "libsnmp/data/Message.h"

namespace tamrix {
namespace snmp {
namespace requests {

void toVersion1Response(data::Pdu& response, const data::VariableList& requested);

} // namespace requests
} // namespace snmp
} // namespace tamrix

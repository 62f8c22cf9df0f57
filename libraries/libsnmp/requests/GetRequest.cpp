/*
 * Passes the whole list to the root's get(), which fills each value in place; anything it throws
 * propagates unchanged.
 */
#include "libsnmp/requests/GetRequest.h"

#include "libsnmp/object/Object.h"

namespace tamrix {
namespace snmp {
namespace requests {

GetRequest::GetRequest(object::Object& root, data::Pdu& pdu) : Request(root, pdu)
{
}

GetRequest::~GetRequest() = default;

void GetRequest::execute(data::VariableList& variables)
{
    object().get(variables);
}

} // namespace requests
} // namespace snmp
} // namespace tamrix

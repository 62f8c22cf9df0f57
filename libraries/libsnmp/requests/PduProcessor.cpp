/*
 * Answers one PDU in place by its type: Get, GetNext, Set and GetBulk go to their request classes,
 * and the four non-request types throw. Afterwards the encoded bindings are measured against the
 * budget; passing UNLIMITED switches the budget off.
 */
#include "libsnmp/requests/PduProcessor.h"

#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libsnmp/data/Error.h"
#include "libsnmp/requests/GetBulkRequest.h"
#include "libsnmp/requests/GetNextRequest.h"
#include "libsnmp/requests/GetRequest.h"
#include "libsnmp/requests/SetRequest.h"

namespace tamrix {
namespace snmp {
namespace requests {

namespace {

void tooBig(data::Pdu& pdu)
{
    pdu.errorStatus = data::ERROR_TOO_BIG;
    pdu.errorIndex = 0;
    pdu.variables.clear();
}

} // namespace

PduProcessor::PduProcessor(object::Object& root) : m_root(root)
{
}

// Sums the encoded size of each binding. An empty list gives 0, so a response with no bindings
// never exceeds a budget.
std::size_t PduProcessor::variablesSize(const data::VariableList& variables)
{
    std::size_t size = 0;
    for (const data::Variable& variable : variables)
        size += data::encodedSize(variable);
    return size;
}

void PduProcessor::process(data::Pdu& pdu, std::size_t maxVariablesSize) const
{
    const bool bounded = maxVariablesSize != UNLIMITED;
    switch (pdu.type) {
    case data::PDU_GET: {
        GetRequest request(m_root, pdu);
        request.handle();
        break;
    }
    case data::PDU_GET_NEXT: {
        GetNextRequest request(m_root, pdu);
        request.handle();
        break;
    }
    case data::PDU_SET: {
        // Refused before anything is prepared or applied.
        if (bounded && variablesSize(pdu.variables) > maxVariablesSize) {
            // No request class has run to make this PDU a Response, so the type is set here.
            pdu.type = data::PDU_RESPONSE;
            tooBig(pdu);
            return;
        }
        SetRequest request(m_root, pdu);
        request.handle();
        break;
    }
    case data::PDU_GET_BULK: {
        // GetBulk receives the budget itself, so it can leave off bindings that would pass it
        // instead of the whole response becoming tooBig.
        GetBulkRequest request(m_root, pdu, maxVariablesSize);
        request.handle();
        break;
    }
    case data::PDU_RESPONSE:
    case data::PDU_INFORM:
    case data::PDU_TRAP_V2:
    case data::PDU_REPORT:
        throw debug::Exception("SNMP PDU is not a request", __FILE__, __LINE__);
    default:
        TAMRIX_FAIL("invalid SNMP PDU type");
    }
    // Catches a Get, GetNext or error response whose bindings outgrow the budget. tooBig keeps the
    // Response type that the request class already set.
    if (bounded && variablesSize(pdu.variables) > maxVariablesSize)
        tooBig(pdu);
}

} // namespace requests
} // namespace snmp
} // namespace tamrix

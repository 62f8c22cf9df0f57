/*
 * Runs a request's execute() on the PDU in place and turns any exception into an error response
 * that carries the variables as they were received.
 */
#include "libsnmp/requests/Request.h"

#include "libsnmp/data/Error.h"

namespace tamrix {
namespace snmp {
namespace requests {

Request::Request(object::Object& root, data::Pdu& pdu) : m_root(root), m_pdu(pdu)
{
}

Request::~Request() = default;

void Request::handle()
{
    m_pdu.type = data::PDU_RESPONSE;
    // Copied before execute() because execute() rewrites the list in place. An error response must
    // repeat the received variables, not half-filled results.
    const data::VariableList received = m_pdu.variables;
    try {
        execute(m_pdu.variables);
        m_pdu.errorStatus = data::ERROR_NO_ERROR;
        m_pdu.errorIndex = 0;
    } catch (...) {
        handleError(received);
    }
}

void Request::handleError(const data::VariableList& received)
{
    m_pdu.variables = received;
    try {
        // Rethrowing the active exception sorts it by type. Called with no exception being
        // handled, this would call std::terminate.
        throw;
    } catch (const data::Error& error) {
        m_pdu.errorIndex = getIndex(received, error.id());
        m_pdu.errorStatus = error.status();
    } catch (...) {
        m_pdu.errorIndex = 0;
        m_pdu.errorStatus = data::ERROR_GEN_ERR;
    }
}

int32_t Request::getIndex(const data::VariableList& variables, const data::ObjectId& id)
{
    // The first match wins, counted from 1: with ids a, b, b, an error naming b gives index 2.
    for (std::size_t i = 0; i < variables.size(); ++i)
        if (variables[i].first == id)
            return static_cast<int32_t>(i + 1);
    return 0;
}

} // namespace requests
} // namespace snmp
} // namespace tamrix

/*
 * Splits the request's bindings into non-repeaters and repeaters, then builds the response by
 * running nested GetNext requests: one over the non-repeaters, then repeated ones over the
 * repeaters, each starting from the previous results. Each batch is appended binding by binding
 * against the byte budget. Once one binding does not fit, m_full blocks all further appending.
 */
#include "libsnmp/requests/GetBulkRequest.h"

#include "libsnmp/data/Error.h"
#include "libsnmp/requests/GetNextRequest.h"
#include "libsnmp/requests/PduProcessor.h"

namespace tamrix {
namespace snmp {
namespace requests {

// GetBulk carries the non-repeater count and the maximum repetitions in the PDU's error-status and
// error-index fields.
GetBulkRequest::GetBulkRequest(object::Object& root, data::Pdu& pdu, std::size_t maxVariablesSize)
    : Request(root, pdu),
      m_nonRepeaterCount(pdu.errorStatus),
      m_maxRepetitions(pdu.errorIndex),
      m_budget(maxVariablesSize),
      m_used(0),
      m_full(false)
{
}

GetBulkRequest::~GetBulkRequest() = default;

void GetBulkRequest::execute(data::VariableList& variables)
{
    loadVariables(variables);
    processNonRepeaters(variables);
    processRepeaters(variables);
}

void GetBulkRequest::loadVariables(data::VariableList& variables)
{
    const int64_t count = static_cast<int64_t>(variables.size());
    // With 5 variables and a count of 7, n is clamped to 5: every variable is a non-repeater and
    // none repeats. A count of -2 becomes 0.
    int64_t n = m_nonRepeaterCount;
    if (n < 0)
        n = 0;
    if (n > count)
        n = count;
    m_nonRepeaters.assign(variables.begin(), variables.begin() + n);
    m_repeaters.assign(variables.begin() + n, variables.end());
    // Cleared so that the response holds only appended results.
    variables.clear();
}

void GetBulkRequest::processNonRepeaters(data::VariableList& variables)
{
    if (m_nonRepeaters.empty())
        return;
    step(m_nonRepeaters);
    append(variables, m_nonRepeaters);
}

void GetBulkRequest::processRepeaters(data::VariableList& variables)
{
    if (m_repeaters.empty() || m_maxRepetitions <= 0)
        return;
    int64_t repetitions = m_maxRepetitions;
    if (m_budget != PduProcessor::UNLIMITED) {
        // The earlier empty check keeps the divisor non-zero. With a budget of 1400 and 4
        // repeaters, fitting is 1400 / (7 * 4) = 50, so 100 repetitions are cut to 50.
        const std::size_t fitting = m_budget / (MIN_VARIABLE_SIZE * m_repeaters.size());
        if (static_cast<uint64_t>(repetitions) > fitting)
            repetitions = static_cast<int64_t>(fitting);
    }
    for (int64_t i = 0; i < repetitions && !m_full; ++i) {
        step(m_repeaters);
        // A binding that did not fit ends the repetitions; the bindings before it in this row stay
        // in the response.
        if (!append(variables, m_repeaters))
            return;
        // A repeater past the end keeps answering endOfMibView, so once all of them have, further
        // rows would only repeat it.
        bool ended = true;
        for (const data::Variable& variable : m_repeaters)
            ended = ended && variable.second.type() == data::VALUE_END_OF_MIB_VIEW;
        if (ended)
            return;
    }
}

void GetBulkRequest::step(data::VariableList& list)
{
    data::Pdu pdu;
    pdu.type = data::PDU_GET_NEXT;
    pdu.variables = list;
    GetNextRequest request(object(), pdu);
    request.handle();
    // The nested request reports failure through its PDU's error status, which is turned into a
    // GenericError here.
    if (pdu.errorStatus != data::ERROR_NO_ERROR)
        throw data::GenericError(__FILE__, __LINE__);
    // The successors replace the list, so the next step continues from them.
    list.swap(pdu.variables);
}

bool GetBulkRequest::append(data::VariableList& variables, const data::VariableList& results)
{
    for (const data::Variable& variable : results) {
        if (m_budget != PduProcessor::UNLIMITED) {
            const std::size_t size = data::encodedSize(variable);
            // m_used grows only by sizes that fitted, so the subtraction cannot underflow. With a
            // budget of 100 and 95 used, a 9-byte binding exceeds the 5 left and sets m_full.
            if (m_full || size > m_budget - m_used) {
                m_full = true;
                return false;
            }
            m_used += size;
        }
        variables.push_back(variable);
    }
    return true;
}

} // namespace requests
} // namespace snmp
} // namespace tamrix

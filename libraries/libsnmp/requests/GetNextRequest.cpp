/*
 * Answers a GetNext in three passes: prepare asks the root for each requested id's successor,
 * process reads all successors in one Get, and collect merges the values back into request order.
 * A requested id that has no successor gets endOfMibView in place and takes no part in the Get.
 */
#include "libsnmp/requests/GetNextRequest.h"

#include "libsnmp/data/Error.h"
#include "libsnmp/object/Object.h"

namespace tamrix {
namespace snmp {
namespace requests {

GetNextRequest::GetNextRequest(object::Object& root, data::Pdu& pdu) : Request(root, pdu)
{
}

GetNextRequest::~GetNextRequest() = default;

void GetNextRequest::execute(data::VariableList& variables)
{
    prepare(variables);
    process();
    collect(variables);
}

void GetNextRequest::prepare(const data::VariableList& variables)
{
    for (const data::Variable& variable : variables) {
        try {
            const data::ObjectId successor = object().next(variable.first);
            m_successors.emplace_back(successor, data::Value());
            // When two requested ids share a successor, the later one overwrites the origin.
            m_origins[successor] = variable.first;
            m_results.emplace_back(successor, data::Value());
        } catch (const data::EndOfMibView&) {
            m_results.emplace_back(variable.first, data::Value::make<data::VALUE_END_OF_MIB_VIEW>());
        }
    }
}

void GetNextRequest::process()
{
    try {
        object().get(m_successors);
    } catch (data::Error& error) {
        const auto origin = m_origins.find(error.id());
        // An error whose id is not a known successor, an empty id for example, is reported with an
        // empty id.
        error.setId(origin == m_origins.end() ? data::ObjectId() : origin->second);
        throw;
    }
}

void GetNextRequest::collect(data::VariableList& variables)
{
    auto successor = m_successors.begin();
    for (data::Variable& result : m_results) {
        // The result placeholders of the successor entries hold NULL, so only entries without a
        // successor are skipped. The other entries take the successors in order, which matches
        // because prepare filled both lists in the same loop.
        if (result.second.type() == data::VALUE_END_OF_MIB_VIEW)
            continue;
        result = *successor++;
    }
    variables.swap(m_results);
}

} // namespace requests
} // namespace snmp
} // namespace tamrix

// A GetNextRequest: for each requested variable the root's successor of its
// id and that successor's value, or the requested id with endOfMibView when
// nothing follows it. An error of the Get of the successors names the
// requested id that led to the failing successor.
#pragma once

#include "libsnmp/requests/Request.h"

#include <map>

namespace tamrix {
namespace snmp {
namespace requests {

class GetNextRequest : public Request {
public:
    GetNextRequest(object::Object& root, data::Pdu& pdu);
    ~GetNextRequest() override;

protected:
    void execute(data::VariableList& variables) override;

private:
    void prepare(const data::VariableList& variables);
    void process();
    void collect(data::VariableList& variables);

    // One entry per requested variable, in request order.
    data::VariableList m_results;
    // One entry per requested variable that has a successor.
    data::VariableList m_successors;
    // Successor id to the requested id that produced it.
    std::map<data::ObjectId, data::ObjectId> m_origins;
};

} // namespace requests
} // namespace snmp
} // namespace tamrix

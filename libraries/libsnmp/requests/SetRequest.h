// A SetRequest in two phases: the root prepares the change of all variables
// (an error there changes nothing), then a transaction applies it, taking
// back what was applied when a part fails (commitFailed, undoFailed). On
// success the response repeats the request's variables.
#pragma once

#include "libsnmp/requests/Request.h"

namespace tamrix {
namespace snmp {
namespace requests {

class SetRequest : public Request {
public:
    SetRequest(object::Object& root, data::Pdu& pdu);
    ~SetRequest() override;

protected:
    void execute(data::VariableList& variables) override;
};

} // namespace requests
} // namespace snmp
} // namespace tamrix

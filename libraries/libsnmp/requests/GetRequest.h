// A GetRequest: the root fills in every value; a variable that no object
// serves reads noSuchObject and the request still succeeds.
#pragma once

#include "libsnmp/requests/Request.h"

namespace tamrix {
namespace snmp {
namespace requests {

class GetRequest : public Request {
public:
    GetRequest(object::Object& root, data::Pdu& pdu);
    ~GetRequest() override;

protected:
    void execute(data::VariableList& variables) override;
};

} // namespace requests
} // namespace snmp
} // namespace tamrix

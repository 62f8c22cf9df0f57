// The base of the request classes: one request answers one PDU in place
// against the root object. handle() makes the PDU a Response and runs
// execute() on its variable list; a data::Error ends it with the request's
// variables, the error's status and the index (from 1) of the variable the
// error names (0 when it names none), any other exception with genErr and
// index 0.
#pragma once

#include "libbase/Virtual.h"
#include "libsnmp/data/Message.h"

namespace tamrix {
namespace snmp {
namespace object {
class Object;
}

namespace requests {

class Request : private base::Virtual {
public:
    Request(object::Object& root, data::Pdu& pdu);
    ~Request() override;

    void handle();

    // The position (from 1) of the first variable whose id is id; 0 if none.
    static int32_t getIndex(const data::VariableList& variables, const data::ObjectId& id);

protected:
    virtual void execute(data::VariableList& variables) = 0;

    object::Object& object() const { return m_root; }
    data::Pdu& pdu() const { return m_pdu; }

private:
    // Only inside a handler of the exception that ended execute().
    void handleError(const data::VariableList& received);

    object::Object& m_root;
    data::Pdu& m_pdu;
};

} // namespace requests
} // namespace snmp
} // namespace tamrix

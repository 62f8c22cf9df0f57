/*
 * Carries out a Set: the root turns all variables into one prepared assignment, and a new
 * transaction commits it. The variable list is never touched, so the response repeats it.
 */
#include "libsnmp/requests/SetRequest.h"

#include "libsnmp/object/Assignment.h"
#include "libsnmp/object/Object.h"
#include "libsnmp/object/Transaction.h"

namespace tamrix {
namespace snmp {
namespace requests {

SetRequest::SetRequest(object::Object& root, data::Pdu& pdu) : Request(root, pdu)
{
}

SetRequest::~SetRequest() = default;

void SetRequest::execute(data::VariableList& variables)
{
    const base::SharedPtr<object::Transaction> transaction = base::make_shared<object::Transaction>();
    transaction->add(object().set(variables));
    transaction->commit();
}

} // namespace requests
} // namespace snmp
} // namespace tamrix

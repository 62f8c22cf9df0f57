// One Get or Set over the store: prepare() finds the responsible object of
// every variable and records it in the context, process() lets each object
// of the context do its work once, in the order of the ids the objects are
// registered under, and collect() puts the results back in request order.
// An exception of an object becomes a data::Error naming the full id of the
// variable concerned (dispatchError): a data::Error keeps its class, any
// other exception becomes data::GenericError; the first failing object ends
// the operation.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "libsnmp/store/OperationContext.h"

namespace tamrix {
namespace snmp {
namespace store {

class Operation : public base::Virtual {
public:
    Operation();
    ~Operation() override;

    // prepare and process: for Set.
    void execute(const data::VariableList& variables);
    // prepare, process and collect: for Get.
    void execute(data::VariableList& variables);

    void prepare(const data::VariableList& variables);
    void collect(data::VariableList& variables);
    void process();

    OperationContext& context() { return m_context; }
    const OperationContext& context() const { return m_context; }

protected:
    virtual void prepare(const data::Variable& variable) = 0;
    virtual void process(base::SharedPtr<object::Object> object) = 0;
    virtual void collect(data::Variable& variable) = 0;

    // Only inside a handler of an exception thrown by object; always throws.
    [[noreturn]] void dispatchError(base::SharedPtr<object::Object> object);

private:
    OperationContext m_context;
};

} // namespace store
} // namespace snmp
} // namespace tamrix

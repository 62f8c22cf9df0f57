// The Get of a variable list over the store: each responsible object fills
// in its variables; a variable that no object answers reads noSuchObject.
#pragma once

#include "libsnmp/store/Operation.h"

namespace tamrix {
namespace snmp {
namespace store {

class Store;

class GetOperation : public Operation {
public:
    explicit GetOperation(const Store& store);
    ~GetOperation() override;

    using Operation::collect;
    using Operation::prepare;
    using Operation::process;

protected:
    void prepare(const data::Variable& variable) override;
    void process(base::SharedPtr<object::Object> object) override;
    void collect(data::Variable& variable) override;

private:
    const Store& m_store;
};

} // namespace store
} // namespace snmp
} // namespace tamrix

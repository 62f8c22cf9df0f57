// The first phase of a Set over the store: every responsible object checks
// its variables and returns its change, collected into one composite
// assignment; nothing is applied. A variable that no object answers is
// data::NotWritable naming its full id, before any object is asked.
#pragma once

#include "libbase/SharedPtr.h"
#include "libsnmp/store/Operation.h"

namespace tamrix {
namespace snmp {
namespace object {
class Assignment;
class CompositeAssignment;
} // namespace object

namespace store {

class Store;

class SetOperation : public Operation {
public:
    explicit SetOperation(Store& store);
    ~SetOperation() override;

    using Operation::collect;
    using Operation::prepare;
    using Operation::process;

    base::SharedPtr<object::Assignment> assignment() const;

protected:
    void prepare(const data::Variable& variable) override;
    void process(base::SharedPtr<object::Object> object) override;
    // Not used by Set.
    void collect(data::Variable& variable) override;

private:
    Store& m_store;
    base::SharedPtr<object::CompositeAssignment> m_assignment;
};

} // namespace store
} // namespace snmp
} // namespace tamrix

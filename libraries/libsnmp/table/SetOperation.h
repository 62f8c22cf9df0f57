// The first phase of a Set over a table's cells: one table write prepared
// per row, in ascending row order, collected into one composite assignment
// and not applied. A name that does not decode is data::NoCreation naming
// it; a later variable for the same cell overrides an earlier one.
#pragma once

#include "libbase/SharedPtr.h"
#include "libsnmp/table/Operation.h"

namespace tamrix {
namespace snmp {
namespace object {
class Assignment;
class CompositeAssignment;
} // namespace object

namespace table {

class Table;

class SetOperation : public Operation {
public:
    SetOperation(const Index& index, Table& table);
    ~SetOperation() override;

    base::SharedPtr<object::Assignment> assignment() const;

protected:
    void prepare(const data::Variable& variable) override;
    void process(const OperationContext::IndexValues& indexValues) override;

private:
    Table& m_table;
    base::SharedPtr<object::CompositeAssignment> m_assignment;
};

} // namespace table
} // namespace snmp
} // namespace tamrix

// One Get or Set over a table: prepare() decodes each variable's name into
// (row, column) with the table's index and groups the cells by row;
// process() then calls the table once per row, in ascending row order,
// with the columns concerned. The first row whose table call fails ends the
// operation: a data::Error keeps its class, anything else becomes
// data::GenericError, and either names the row's lowest requested cell.
#pragma once

#include "libbase/Virtual.h"
#include "libsnmp/table/OperationContext.h"

namespace tamrix {
namespace snmp {
namespace table {

class Index;

class Operation : public base::Virtual {
public:
    Operation(const Index& index, unsigned long columnCount);
    ~Operation() override;

    // prepare and process: for Set.
    void execute(const data::VariableList& variables);
    // prepare, process and collect: for Get.
    void execute(data::VariableList& variables);

    OperationContext& context() { return m_context; }
    const OperationContext& context() const { return m_context; }
    const Index& tableIndex() const { return m_index; }

protected:
    virtual void prepare(const data::Variable& variable) = 0;
    virtual void process(const OperationContext::IndexValues& indexValues) = 0;
    // Does nothing unless a Get needs it.
    virtual void collect(data::Variable& variable);

    // Only inside a handler of the error of process(indexValues); always
    // throws.
    [[noreturn]] void dispatchError(const OperationContext::IndexValues& indexValues);

private:
    void processRows();

    const Index& m_index;
    OperationContext m_context;
};

} // namespace table
} // namespace snmp
} // namespace tamrix

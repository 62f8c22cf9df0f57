// An ordered group of assignments applied as one: execute() runs the
// children from a cursor onward, leaving the cursor on a child that throws;
// undo() takes back the completed children in reverse order (a composite
// child that failed part-way is taken back too, so a failing leaf undoes
// every leaf executed before it at every level). Adding a child moves the
// cursor back to the first child. A failure of a child's execute() or
// undo() leaves the composite at once.
#pragma once

#include "libbase/SharedPtr.h"
#include "libsnmp/object/Assignment.h"

#include <cstddef>
#include <vector>

namespace tamrix {
namespace snmp {
namespace object {

class CompositeAssignment : public Assignment {
public:
    CompositeAssignment();
    ~CompositeAssignment() override;

    void add(base::SharedPtr<Assignment> assignment);
    void execute() override;
    void undo() override;

    std::size_t size() const { return m_children.size(); }

private:
    std::vector<base::SharedPtr<Assignment>> m_children;
    // The first child not yet executed.
    std::size_t m_cursor;
};

} // namespace object
} // namespace snmp
} // namespace tamrix

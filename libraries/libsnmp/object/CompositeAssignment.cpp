#include "libsnmp/object/CompositeAssignment.h"

#include "libsnmp/object/Object.h"

namespace tamrix {
namespace snmp {
namespace object {

Assignment::~Assignment() = default;
Object::~Object() = default;

CompositeAssignment::CompositeAssignment() : m_cursor(0)
{
}

CompositeAssignment::~CompositeAssignment() = default;

void CompositeAssignment::add(base::SharedPtr<Assignment> assignment)
{
    m_children.push_back(assignment);
    m_cursor = 0;
}

void CompositeAssignment::execute()
{
    while (m_cursor < m_children.size()) {
        m_children[m_cursor]->execute();
        ++m_cursor;
    }
}

void CompositeAssignment::undo()
{
    // The children after the cursor never ran; the one at the cursor failed
    // and changed nothing, unless it is a composite that completed some of
    // its own children.
    std::size_t keep = m_cursor;
    if (m_cursor < m_children.size() &&
        dynamic_cast<CompositeAssignment*>(m_children[m_cursor].get()) != nullptr)
        keep = m_cursor + 1;
    m_children.resize(keep);
    m_cursor = keep;
    while (!m_children.empty()) {
        m_children.back()->undo();
        m_children.pop_back();
        m_cursor = m_children.size();
    }
}

} // namespace object
} // namespace snmp
} // namespace tamrix

// A sender rule: a mail type and the conditions that must all hold for a
// mail's header to get it (a rule without conditions always holds). Filled
// once by the factory and then only read.
#pragma once

#include "libbase/MailType.h"
#include "libbase/SharedPtr.h"
#include "libsender/Condition.h"

#include <list>

namespace tamrix {
namespace sender {

class Rule {
public:
    using Conditions = std::list<base::SharedPtr<Condition>>;

    explicit Rule(base::MailType type);

    const base::MailType& mailType() const { return m_type; }
    const Conditions& conditions() const { return m_conditions; }
    // An empty pointer is the assertion failure "!condition.empty()".
    void add(const base::SharedPtr<Condition>& condition);
    // In order; the first condition that fails ends the test. A pattern
    // driven past its match limits is a condition that fails.
    bool compute(const mime::Header& header) const;

private:
    const base::MailType m_type;
    Conditions m_conditions;
};

} // namespace sender
} // namespace tamrix

#include "libsender/Rule.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace sender {

Rule::Rule(base::MailType type) : m_type(type) {}

void Rule::add(const base::SharedPtr<Condition>& condition)
{
    TAMRIX_ASSERT(!condition.empty());
    m_conditions.push_back(condition);
}

bool Rule::compute(const mime::Header& header) const
{
    for (const base::SharedPtr<Condition>& condition : m_conditions)
        if (!condition->compute(header))
            return false;
    return true;
}

} // namespace sender
} // namespace tamrix

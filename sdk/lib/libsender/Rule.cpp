#include "libsender/Rule.h"

#include "libbase/Regex.h"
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
    try {
        for (const base::SharedPtr<Condition>& condition : m_conditions) {
            if (!condition->compute(header))
                return false;
        }
    } catch (const base::RegexFailed&) {
        // A downloaded pattern that the sender's header drives past its
        // limits must not fail the scan of that mail: the rule does not hold.
        return false;
    }
    return true;
}

} // namespace sender
} // namespace tamrix

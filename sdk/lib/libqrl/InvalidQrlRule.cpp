/*
 * Builds the exception for a rule that cannot be built, prefixing the message with the rule's
 * number and keeping that number.
 */
#include "libqrl/InvalidQrlRule.h"

namespace tamrix {
namespace qrl {

InvalidQrlRule::InvalidQrlRule(const std::string& message, std::uint32_t id, const char* file, unsigned int line)
    : debug::Exception("invalid QRL rule #" + std::to_string(id) + ": " + message, file, line), m_id(id)
{
}

} // namespace qrl
} // namespace tamrix

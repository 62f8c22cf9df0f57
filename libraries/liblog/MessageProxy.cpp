/*
 * Builds the proxies behind the % syntax; with() changes a copy, so each % leaves its left operand
 * untouched.
 */
#include "liblog/MessageProxy.h"

namespace tamrix {
namespace log {

MessageProxy MessageProxy::with(const std::string& name, const std::string& value) const
{
    MessageProxy copy(*this);
    copy.m_bindings.set(name, value);
    return copy;
}

MessageProxy operator%(const MessageName& message, const base::Bindings& bindings)
{
    return MessageProxy(message, bindings);
}

} // namespace log
} // namespace tamrix

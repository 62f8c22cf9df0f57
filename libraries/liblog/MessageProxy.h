// A log message being put together with its variables in one expression:
//   log << (NOTICE_RELAY_DELIVERY % base::Binding(VAR_POOL, pool)
//                                 % base::Binding(VAR_MESSAGE, reply));
// Each Binding adds one name with its value as text (a later one replaces an
// earlier one of the same name); a whole Bindings map can be given instead.
// The message entry is referred to, not copied. Nothing fails but memory.
#pragma once

#include "libbase/Binding.h"
#include "libbase/Bindings.h"
#include "liblog/MessageInfo.h"

#include <string>

namespace tamrix {
namespace log {

class MessageProxy {
public:
    MessageProxy(const MessageName& message, const base::Bindings& bindings)
        : m_message(message), m_bindings(bindings)
    {
    }

    template <class T>
    MessageProxy operator%(const base::Binding<T>& binding) const
    {
        return with(binding.name, std::string(binding.value));
    }

    const MessageName& message() const { return m_message; }
    const base::Bindings& bindings() const { return m_bindings; }

private:
    MessageProxy with(const std::string& name, const std::string& value) const;

    const MessageName& m_message;
    base::Bindings m_bindings;
};

template <class T>
MessageProxy operator%(const MessageName& message, const base::Binding<T>& binding)
{
    return MessageProxy(message, base::Bindings()) % binding;
}

MessageProxy operator%(const MessageName& message, const base::Bindings& bindings);

} // namespace log
} // namespace tamrix

// Expansion of templates with %(name) placeholders. Given a template and its
// bindings; produces the template with every bound placeholder replaced by
// its value passed through the policy, every unbound one kept as written
// (also passed through the policy) and "%%" turned into "%". Substituted
// values are never scanned again. A "%" followed by anything but "%" or "(",
// or standing last, throws debug::InvalidArgumentException "missing `('"; a
// "%(" without a later ")" throws "missing `)'". Expanding once with empty
// bindings tests whether a template is well formed.
#pragma once

#include "libbase/Bindings.h"
#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace base {

// The policy that inserts values unchanged.
template <class T>
struct identity {
    const T& operator()(const T& value) const { return value; }
};

template <class Policy>
class basic_format {
public:
    explicit basic_format(const std::string& text, const Policy& policy = Policy())
        : m_text(text), m_policy(policy)
    {
    }

    const std::string& text() const { return m_text; }
    Bindings& bindings() { return m_bindings; }
    const Bindings& bindings() const { return m_bindings; }

    std::string expand() const
    {
        std::string result;
        std::string::size_type position = 0;
        for (;;) {
            const std::string::size_type percent = m_text.find('%', position);
            if (percent == std::string::npos) {
                result.append(m_text, position, std::string::npos);
                return result;
            }
            result.append(m_text, position, percent - position);
            if (percent + 1 == m_text.size())
                throw debug::InvalidArgumentException("missing `('", __FILE__, __LINE__);
            const char next = m_text[percent + 1];
            if (next == '%') {
                result += '%';
                position = percent + 2;
            } else if (next == '(') {
                const std::string::size_type close = m_text.find(')', percent + 2);
                if (close == std::string::npos)
                    throw debug::InvalidArgumentException("missing `)'", __FILE__, __LINE__);
                const std::string name = m_text.substr(percent + 2, close - percent - 2);
                const std::string placeholder = m_text.substr(percent, close - percent + 1);
                result += m_policy(m_bindings.get(name, placeholder));
                position = close + 1;
            } else {
                throw debug::InvalidArgumentException("missing `('", __FILE__, __LINE__);
            }
        }
    }

private:
    std::string m_text;
    Bindings m_bindings;
    Policy m_policy;
};

// A format with no bindings over a copy of text, inserting values unchanged.
basic_format<identity<std::string>> format(const std::string& text);

} // namespace base
} // namespace tamrix

// A mail action: an action word (any case) and its argument, assigned to the
// target only when the whole value was read. Arguments are committed, so a
// bad argument is a hard failure. Header values and subjects that hold a
// NUL, or a line break not followed by a blank or tab, are refused because
// every header edit with them would fail. Failures: ParseFailed "invalid
// mail action", "eMail address", "hostname, IP address or pool name
// expected", "invalid header value", and those of the values read inside.
#pragma once

#include "libio/InputShim.h"
#include "policy/HeaderValue.h"
#include "policy/MailAction.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class mailaction : public io::input_shim {
public:
    explicit mailaction(sorvane::policy::MailAction& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

    // Whether the text may stand in a header: no NUL, and every line break
    // (CR LF, CR or LF) followed by a blank or tab.
    static bool isValidHeaderValue(const std::string& text) { return sorvane::policy::isValidHeaderValue(text); }

private:
    sorvane::policy::MailAction& m_target;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix

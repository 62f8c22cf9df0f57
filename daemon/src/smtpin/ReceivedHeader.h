// The text of the "Received:" field that the data collector writes first
// into every mail, from the configured template and the session's values.
// The sender and recipients are bound in their SMTP form (a local part that
// needs quotes keeps them), and every value that stands inside a comment of
// the template has its parentheses and backslashes escaped (RFC 5322
// quoted-pair): text a client chose (an address, a HELO name) can neither
// close the comment nor open another, whatever the template. Outside
// comments values go in as they are. A template with a "%" not followed by
// "(" or "%", or a "%(" without ")", fails as base::format does.
#pragma once

#include "libbase/Bindings.h"

#include <string>

namespace tamrix {
namespace smtp {
class SmtpEnvelope;
}

namespace sorvane {
namespace smtpin {

class ReceivedHeader {
public:
    explicit ReceivedHeader(const std::string& text);

    // The session's bindings, its addresses in SMTP form.
    static base::Bindings bindings(const smtp::SmtpEnvelope& envelope);

    // The template with every bound placeholder replaced; an unbound one
    // stays as written.
    std::string expand(const base::Bindings& bindings) const;

private:
    const std::string m_text;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix

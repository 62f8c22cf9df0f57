/*
 * Reads one mail address with the RFC 2821 mailbox grammar, capped at MAX_ADDRESS_LENGTH, and
 * builds a net::EmailAddress from its two parts.
 */
#include "config/parser/EmailAddress.h"

#include "libio/InputStream.h"
#include "libio/MailInputShims.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void emailaddress::parse(io::InputStream& stream) const
{
    std::string localpart;
    std::string domain;
    stream >> io::input_shims::rfc2821_mailbox(localpart, domain, MAX_ADDRESS_LENGTH);
    // The target is assigned only after the mailbox has parsed, so a throwing parse leaves it
    // untouched.
    m_target = net::EmailAddress(localpart, domain);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix

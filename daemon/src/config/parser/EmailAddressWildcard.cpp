/*
 * Reads a mail address pattern by trying each form in turn with tryparse and leaving empty
 * whichever part is a wildcard.
 */
#include "config/parser/EmailAddressWildcard.h"

#include "config/parser/EmailAddress.h"
#include "libconfig/Domain.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MailInputShims.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void emailaddress_wildcard::parse(io::InputStream& stream) const
{
    namespace is = io::input_shims;
    m_localpart.clear();
    m_domain.clear();
    // For "*@*" both parts stay empty.
    if (io::tryparse(stream, is::literal("*@*")))
        return;
    std::string text;
    // For "*@example.com" only the domain is set, to "example.com".
    if (io::tryparse(stream, is::sequential(is::literal("*@"), tamrix::config::input_shims::domain(text)))) {
        m_domain = text;
        return;
    }
    // The local part stays on its line: a value never reads into the next.
    if (io::tryparse(stream, is::sequential(is::sequence_not_of(text, "@\r\n", 1, emailaddress::MAX_ADDRESS_LENGTH),
                                            is::literal("@*")))) {
        // For "abuse@*" only the local part is set. The minimum length of 1 rejects an empty local
        // part before "@*".
        m_localpart = text;
        return;
    }
    std::string localpart;
    std::string domain;
    // Only after every form has been tried is the failure made hard, with one generic message.
    if (!io::tryparse(stream, is::rfc2821_mailbox(localpart, domain, emailaddress::MAX_ADDRESS_LENGTH)))
        throw io::ParseFailed("eMail address expected", __FILE__, __LINE__);
    // Both parts are set together, and only after a full mailbox has parsed.
    m_localpart = localpart;
    m_domain = domain;
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix

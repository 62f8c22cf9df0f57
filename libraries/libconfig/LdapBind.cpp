/*
 * Reads the bind part of an LDAP server line: the method, then the bind user and the password.
 * Each optional part starts from a saved position and rewinds on MatchFailed. A line that holds
 * only some of the parts therefore leaves the rest for the next reader.
 */
#include "libconfig/LdapBind.h"

#include "libconfig/Keyword.h"
#include "libconfig/LdapAttribute.h"
#include "libconfig/QuotedString.h"
#include "libconfig/Transaction.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

namespace shims = io::input_shims;

void ldap_auth_method::parse(io::InputStream& stream) const
{
    std::string word;
    stream >> keyword(word);
    if (word == "basic") {
        m_method = ldap::BIND_BASIC;
    } else if (word == "simple") {
        m_method = ldap::BIND_SIMPLE;
    } else if (word == "sasl") {
        m_method = ldap::BIND_SASL;
        // The "=" must follow "sasl" directly. The mechanisms then go through list_shim, each one
        // read as an ldap_sasl_mechanism and separated by the comma literal.
        if (stream.peek() == '=') {
            stream.get();
            const shims::literal comma(",");
            shims::list_shim(m_mechanisms, &shims::make_shim<ldap_sasl_mechanism, std::string>, comma)
                .parse(stream);
        }
    } else {
        throw io::MatchFailed("ldap authentication methods: 'Simple', 'Basic' or 'Sasl'", __FILE__, __LINE__);
    }
}

void ldap_bind_options::parse(io::InputStream& stream) const
{
    const shims::optional blanks(ws);
    std::int64_t start = stream.tell();
    try {
        stream >> blanks >> ldap_auth_method(m_target.method, m_target.mechanisms);
    } catch (const io::MatchFailed&) {
        // Having no method is fine: the stream goes back, and the user is tried from the same
        // place.
        stream.rewind(start);
    }
    start = stream.tell();
    try {
        stream >> blanks >> transaction<quoted_string, std::string>(m_target.user);
    } catch (const io::MatchFailed&) {
        stream.rewind(start);
        // Without a user there is no password either, so the parse ends here.
        return;
    }
    start = stream.tell();
    try {
        stream >> ws >> shims::caseliteral("Password") >> ws;
    } catch (const io::MatchFailed&) {
        stream.rewind(start);
        return;
    }
    stream >> transaction<quoted_string, std::string>(m_target.password);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix

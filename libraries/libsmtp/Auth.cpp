/*
 * Equality of credentials, the check that identities carry no line break or NUL, and the reader of
 * an announced SASL mechanism list. Each function works only on its arguments and keeps no state.
 */
#include "libsmtp/Auth.h"

#include "libbase/StringTools.h"
#include "libio/MailOutputShims.h"

#include <vector>

namespace tamrix {
namespace smtp {

Auth::Auth() : mechanism(SASL_PLAIN) {}

bool operator==(const Auth& a, const Auth& b)
{
    return a.mechanism == b.mechanism && a.authzid == b.authzid && a.authcid == b.authcid &&
           a.password == b.password;
}

bool operator!=(const Auth& a, const Auth& b)
{
    return !(a == b);
}

bool hasValidIdentities(const Auth& auth)
{
    return !io::output_shims::hasLineBreakOrNul(auth.authzid) &&
           !io::output_shims::hasLineBreakOrNul(auth.authcid);
}

base::BitFlags<SaslMechanism, 32> parseSaslMechanisms(const std::string& text)
{
    base::BitFlags<SaslMechanism, 32> mechanisms;
    std::vector<std::string> words;
    base::splitString(text, words, " ", base::SKIP_EMPTY | base::TRIM_FIELDS);
    // Each word is checked against every known keyword. A repeated word sets the same bit again,
    // and an unknown word sets none. For "login Plain X-FOO" the result holds bits 0 and 1.
    for (const std::string& word : words)
        for (unsigned int i = 0; i < SASL_MECHANISM_COUNT; ++i)
            if (base::equalNoCase(word, SASL_MECHANISM_NAMES[i]))
                mechanisms.set(static_cast<SaslMechanism>(i));
    return mechanisms;
}

} // namespace smtp
} // namespace tamrix

// The credentials of one SMTP AUTH exchange (mechanism, authorization and
// authentication identity, password), as the server engine hands them to
// its listeners and the client sends them on; and the reader of the
// mechanism list that a server announces in its EHLO reply. Nothing here
// fails.
#pragma once

#include "libbase/BitFlags.h"
#include "libsmtp/SaslMechanism.h"

#include <string>

namespace tamrix {
namespace smtp {

struct Auth {
    Auth();

    SaslMechanism mechanism;
    std::string authzid;
    std::string authcid;
    std::string password;
};

bool operator==(const Auth& a, const Auth& b);
bool operator!=(const Auth& a, const Auth& b);

// True when neither identity holds a CR, an LF or a NUL. Identities end up
// in headers, log lines and downstream command lines, so a server refuses
// credentials for which this is false as malformed.
bool hasValidIdentities(const Auth& auth);

// The mechanisms named in a blank-separated list (the parameters of an AUTH
// line of an EHLO reply), compared without regard to case; unknown words
// are ignored.
base::BitFlags<SaslMechanism, 32> parseSaslMechanisms(const std::string& text);

} // namespace smtp
} // namespace tamrix

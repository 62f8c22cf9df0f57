// The delivery-status-notification parameters of RFC 3461 that one SMTP
// transaction carries: RET and ENVID of MAIL, NOTIFY and ORCPT per RCPT,
// each with a flag telling that the command carried it. Parsers of the
// parameter values throw io::ParseFailed (or a subclass) whose text names
// the parameter ("invalid RET parameter", ...) and return a value only on
// success.
#pragma once

#include "libbase/BitFlags.h"
#include "libnet/EmailAddress.h"

#include <map>
#include <string>

namespace tamrix {
namespace smtp {

enum DsnReturn { HDRS = 0, FULL = 1 };

struct DsnMailfrom {
    // Bit numbers of `given`: bit values 1 and 2.
    enum Parameter { RET = 0, ENVID = 1 };

    DsnMailfrom();

    DsnReturn ret;
    std::string envid; // decoded
    base::BitFlags<Parameter, 32> given;
};

// The original recipient: address type (such as rfc822) and the decoded
// address.
struct DsnAddress {
    std::string type;
    std::string address;
};

struct DsnRcptto {
    // Bit numbers of `notify`: bit values 1, 2 and 4; the empty set is NEVER.
    enum Notification { SUCCESS = 0, FAILURE = 1, DELAY = 2 };
    // Bit numbers of `given`: bit values 1 and 2.
    enum Parameter { NOTIFY = 0, ORCPT = 1 };

    base::BitFlags<Notification, 32> notify;
    DsnAddress orcpt;
    base::BitFlags<Parameter, 32> given;
};

struct Dsn {
    DsnMailfrom mailfrom;
    std::map<net::EmailAddress, DsnRcptto> rcptto;
};

// ret, envid and given.
bool operator==(const DsnMailfrom& a, const DsnMailfrom& b);
bool operator!=(const DsnMailfrom& a, const DsnMailfrom& b);
bool operator==(const DsnAddress& a, const DsnAddress& b);
bool operator!=(const DsnAddress& a, const DsnAddress& b);
// notify and orcpt; given is not compared.
bool operator==(const DsnRcptto& a, const DsnRcptto& b);
bool operator!=(const DsnRcptto& a, const DsnRcptto& b);
bool operator==(const Dsn& a, const Dsn& b);
bool operator!=(const Dsn& a, const Dsn& b);

// Back to a new Dsn.
void clear(Dsn& dsn);

// "FULL" or "HDRS", any case.
DsnReturn parseDsnReturn(const std::string& text);
// The whole text as xtext of at most 100 decoded characters; the decoded id.
std::string parseDsnEnvelopeId(const std::string& text);
// "NEVER" (any case) is the empty set; else comma-separated SUCCESS,
// FAILURE and DELAY (any case, blanks around items allowed).
base::BitFlags<DsnRcptto::Notification, 32> parseDsnNotifications(const std::string& text);
// An atom (the type), ";" and xtext (the address), each of at most 500
// characters, the address decoded.
DsnAddress parseDsnAddress(const std::string& text);

} // namespace smtp
} // namespace tamrix

// What a remote SMTP server announced in its positive reply to EHLO: the
// service extensions it offers, its AUTH mechanisms, the XCLIENT and
// XFORWARD attributes it accepts and its SIZE value. parseSmtpProfile reads
// the keyword lines after the greeting line; a keyword counts only as a
// whole word (a line "STARTTLSX", or a greeting naming a host
// "starttls.example", announces nothing). PIPELINING, VRFY and unknown
// keywords leave no trace. Never fails on the reply's text: a line whose
// value cannot be read is skipped.
#pragma once

#include "libbase/BitFlags.h"
#include "libsmtp/SaslMechanism.h"
#include "libsmtp/SmtpProtocolConfig.h"

#include <cstdint>

namespace tamrix {
namespace smtp {

class SmtpResponse;

struct SmtpProfile {
    // Nothing announced, size 0.
    SmtpProfile();

    // EXTENSION_8BITMIME, _SIZE, _STARTTLS, _XCLIENT, _XFORWARD, _AUTH, _DSN.
    base::BitFlags<SmtpExtension, 32> extensions;
    base::BitFlags<SaslMechanism, 32> authMechanisms;
    // Xclient::Flag and Xforward::Flag bits.
    int xclientAttributes;
    int xforwardAttributes;
    // The number announced with SIZE.
    std::int64_t maxSize;
};

bool operator==(const SmtpProfile& a, const SmtpProfile& b);
bool operator!=(const SmtpProfile& a, const SmtpProfile& b);

// The profile of a positive EHLO reply; the reply's code is not looked at.
SmtpProfile parseSmtpProfile(const SmtpResponse& response);

} // namespace smtp
} // namespace tamrix

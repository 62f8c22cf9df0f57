// The per-transaction options of an outgoing mail: the name to greet with,
// the XCLIENT and XFORWARD attributes to pass on and the DSN parameters of
// MAIL and of each RCPT. A plain record, all empty when new.
#pragma once

#include "libsmtp/Dsn.h"
#include "libsmtp/Xclient.h"
#include "libsmtp/Xforward.h"

#include <string>

namespace tamrix {
namespace smtp {

struct SmtpTransactionOptions {
    std::string helo;
    Xclient xclient;
    Xforward xforward;
    Dsn dsn;
};

} // namespace smtp
} // namespace tamrix

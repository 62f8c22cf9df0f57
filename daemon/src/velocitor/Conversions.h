// Conversions between the daemon's types and the velocitor wire types.
// toMailType gives the wire form of a mail type; a suspect or unknown mail
// has none (debug::InvalidArgumentException "invalid major mail type",
// "invalid minor mail type"), so it never reaches the servers.
// toMailActions turns an answer's actions into the daemon's, in order; one
// bad action fails the whole list (debug::InvalidArgumentException "invalid
// mail action type", "no delimiter in subject string", "invalid header
// value"; the address reader's error for Forward and CopyTo; the
// configuration grammar's error for a SubstituteType that names no mail
// type; "numeric overflow" or "numeric underflow" for a server's port).
// Header names, values and subjects are held to the same rules as in the
// configuration: an answer arrives over plain TCP and must not add header
// lines of its own.
#pragma once

#include "libbase/MailType.h"
#include "libnet/HostPort.h"
#include "policy/MailAction.h"
#include "velocitor/MailAction.h"
#include "velocitor/MailType.h"

#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace velocitor {

MailType toMailType(const base::MailType& type);

policy::MailAction toMailAction(const MailAction& action);
std::vector<policy::MailAction> toMailActions(const std::vector<MailAction>& actions);

// "host:port" with a decimal port up to 65535; a text without ":" or with
// a port that is not all digits is all host, with port 0.
net::HostPort toServer(const std::string& text);

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix

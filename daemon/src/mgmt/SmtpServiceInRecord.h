// The record of an inbound SMTP service: an SmtpServiceRecord (direction
// in) with statistics per mail classification ("mailtypeIn") and per SMTP
// error ("smtpErrorIn"). Given the Monitor and the listening address; the
// rows of the fourteen usual classifications exist from construction on.
// Error entries are keyed by the service, the reason and the upper-case
// command verb: only a recognised SMTP verb (HELO, EHLO, MAIL, RCPT, DATA,
// RSET, QUIT, NOOP, VRFY, HELP, AUTH, STARTTLS, XCLIENT, XFORWARD) is kept;
// any other text counts under the empty text, so that what a client sends
// cannot add entries. Fails as ServiceRecord.
#pragma once

#include "libbase/MailType.h"
#include "libbase/SharedPtr.h"
#include "libmgmt/Monitor.h"
#include "libnet/SocketAddress.h"
#include "mgmt/MailTypeInfo.h"
#include "mgmt/SmtpErrorInfo.h"
#include "mgmt/SmtpErrorReason.h"
#include "mgmt/SmtpServiceRecord.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace mgmt {

class SmtpServiceInRecord : public SmtpServiceRecord {
public:
    SmtpServiceInRecord(tamrix::mgmt::Monitor& monitor, const net::SocketAddress& address);
    ~SmtpServiceInRecord() override;

    base::SharedPtr<MailTypeInfo> mailType(const base::MailType& type) const;
    base::SharedPtr<SmtpErrorInfo> error(SmtpErrorReason reason, const std::string& text) const;
};

// The text an SMTP error is counted under: the upper-cased verb when text is
// one of the recognised SMTP command verbs (any case), else empty.
std::string smtpErrorText(const std::string& text);

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix

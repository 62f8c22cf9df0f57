// One outgoing mail transaction as a client command: the sender, the
// recipients, optionally the message (a device or a parsed mail), the
// options, and the delivery report that a run fills. On a greeted client
// (PROTOCOL_HELO, else an assertion failure before anything is sent) it
// runs XCLIENT and a greeting as needed, XFORWARD, MAIL with the SIZE
// estimate, one RCPT per recipient and DATA; without recipients it stops
// after MAIL (a sender call-out), without a message after RCPT (a
// recipient call-out). A refused step is recorded in the report (its name
// and the reply) and is no exception for the caller; input/output
// failures and time-outs pass through with the report as far as it got.
// The transaction succeeded when the report's reply is 2xx. A message
// given by reference is not owned and must stay alive and unchanged until
// the run is over; no RSET or QUIT is sent.
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/EmailAddress.h"
#include "libsmtp/SmtpCommand.h"
#include "libsmtp/SmtpDeliveryReport.h"
#include "libsmtp/SmtpTransactionOptions.h"

#include <set>

namespace tamrix {
namespace io {
class SeekableDevice;
}
namespace mime {
class Email;
}

namespace smtp {

class SmtpCommands;

class SmtpTransaction : public SmtpCommand {
public:
    typedef std::set<net::EmailAddress> Recipients;

    SmtpTransaction(const net::EmailAddress& sender, const Recipients& recipients, io::SeekableDevice& data);
    SmtpTransaction(const net::EmailAddress& sender, const Recipients& recipients,
                    base::SharedPtr<io::SeekableDevice> data);
    SmtpTransaction(const net::EmailAddress& sender, const Recipients& recipients, const mime::Email& email);
    explicit SmtpTransaction(const net::EmailAddress& sender);
    SmtpTransaction(const net::EmailAddress& sender, const net::EmailAddress& recipient,
                    io::SeekableDevice& data);
    SmtpTransaction(const net::EmailAddress& sender, const net::EmailAddress& recipient,
                    base::SharedPtr<io::SeekableDevice> data);
    SmtpTransaction(const net::EmailAddress& sender, const net::EmailAddress& recipient,
                    const mime::Email& email);
    SmtpTransaction(const net::EmailAddress& sender, const net::EmailAddress& recipient);
    ~SmtpTransaction() override;

    SmtpTransactionOptions& options() { return m_options; }
    const SmtpTransactionOptions& options() const { return m_options; }
    const SmtpDeliveryReport& report() const { return m_report; }

    // The command list of this transaction.
    base::SharedPtr<SmtpCommands> command();
    void execute(SmtpClient& client) override;

private:
    net::EmailAddress m_sender;
    Recipients m_recipients;
    base::SharedPtr<const mime::Email> m_email;
    base::SharedPtr<io::SeekableDevice> m_data;
    SmtpTransactionOptions m_options;
    SmtpDeliveryReport m_report;
};

} // namespace smtp
} // namespace tamrix

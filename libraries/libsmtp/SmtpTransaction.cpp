/*
 * Builds and runs the client side of one mail transaction. command() puts together a new
 * SmtpCommands list from the sender, the recipients, the optional message and the options.
 * execute() runs that list on a greeted client and fills m_report. The Rcptto and Data commands
 * are handed the report's accepted, rejected and size fields. A refusal, thrown as
 * SmtpCommandFailed, is recorded in the report rather than passed to the caller.
 */
#include "libsmtp/SmtpTransaction.h"

#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"
#include "libio/SeekableDevice.h"
#include "libmime/Email.h"
#include "libsmtp/SmtpClient.h"
#include "libsmtp/SmtpCommandFailed.h"

namespace tamrix {
namespace smtp {

namespace {

// Wraps a single recipient in the set type, so the one-recipient constructors fill the same member
// as the set-based ones.
SmtpTransaction::Recipients one(const net::EmailAddress& recipient)
{
    SmtpTransaction::Recipients recipients;
    recipients.insert(recipient);
    return recipients;
}

} // namespace

SmtpTransaction::SmtpTransaction(const net::EmailAddress& sender, const Recipients& recipients,
                                 io::SeekableDevice& data)
    : m_sender(sender), m_recipients(recipients), m_data(base::fake_shared(data))
{
}

SmtpTransaction::SmtpTransaction(const net::EmailAddress& sender, const Recipients& recipients,
                                 base::SharedPtr<io::SeekableDevice> data)
    : m_sender(sender), m_recipients(recipients), m_data(data)
{
}

SmtpTransaction::SmtpTransaction(const net::EmailAddress& sender, const Recipients& recipients,
                                 const mime::Email& email)
    : m_sender(sender), m_recipients(recipients), m_email(base::fake_shared(email))
{
}

// Without recipients, command() queues nothing after MAIL, so only the sender is tried.
SmtpTransaction::SmtpTransaction(const net::EmailAddress& sender) : m_sender(sender) {}

SmtpTransaction::SmtpTransaction(const net::EmailAddress& sender, const net::EmailAddress& recipient,
                                 io::SeekableDevice& data)
    : m_sender(sender), m_recipients(one(recipient)), m_data(base::fake_shared(data))
{
}

SmtpTransaction::SmtpTransaction(const net::EmailAddress& sender, const net::EmailAddress& recipient,
                                 base::SharedPtr<io::SeekableDevice> data)
    : m_sender(sender), m_recipients(one(recipient)), m_data(data)
{
}

SmtpTransaction::SmtpTransaction(const net::EmailAddress& sender, const net::EmailAddress& recipient,
                                 const mime::Email& email)
    : m_sender(sender), m_recipients(one(recipient)), m_email(base::fake_shared(email))
{
}

// Without a message, command() ends the list after RCPT.
SmtpTransaction::SmtpTransaction(const net::EmailAddress& sender, const net::EmailAddress& recipient)
    : m_sender(sender), m_recipients(one(recipient))
{
}

SmtpTransaction::~SmtpTransaction() = default;

base::SharedPtr<SmtpCommands> SmtpTransaction::command()
{
    base::SharedPtr<SmtpCommands> commands = base::make_shared<SmtpCommands>();

    // The size stays 0 when no message is given, and Mailfrom receives it unchanged; a parsed mail
    // is measured before a device.
    std::int64_t size = 0;
    if (!m_email.empty())
        size = messageSize(*m_email);
    else if (!m_data.empty())
        size = messageSize(*m_data);

    // With XCLIENT, a greeting is always queued after it: the given name, or HELO_IF_NEEDED when
    // none is set. Without XCLIENT, a greeting is queued only when a helo name is set.
    if (!m_options.xclient.empty()) {
        commands->add(base::make_shared<XclientCommand>(m_options.xclient), 0);
        if (!m_options.helo.empty())
            commands->add(base::make_shared<Helo>(m_options.helo), 0);
        else
            commands->add(base::make_shared<Helo>(base::BitFlags<HeloFlag, 32>(HELO_IF_NEEDED)), 0);
    } else if (!m_options.helo.empty()) {
        commands->add(base::make_shared<Helo>(m_options.helo), 0);
    }

    if (!m_options.xforward.empty())
        commands->add(base::make_shared<XforwardCommand>(m_options.xforward), 0);

    // DSN parameters go on MAIL only when dsn.mailfrom.given is non-empty.
    if (!m_options.dsn.mailfrom.given.empty())
        commands->add(base::make_shared<Mailfrom>(m_sender, size, m_options.dsn.mailfrom), 0);
    else
        commands->add(base::make_shared<Mailfrom>(m_sender, size), 0);

    // Without recipients, neither RCPT nor DATA is queued, even when a message was given.
    if (!m_recipients.empty()) {
        if (!m_options.dsn.rcptto.empty())
            commands->add(base::make_shared<Rcptto>(m_recipients, m_report.accepted, m_report.rejected,
                                                    m_options.dsn.rcptto),
                          0);
        else
            commands->add(base::make_shared<Rcptto>(m_recipients, m_report.accepted, m_report.rejected), 0);
        if (!m_email.empty())
            commands->add(base::make_shared<Data>(*m_email, m_report.size), 0);
        else if (!m_data.empty())
            commands->add(base::make_shared<Data>(m_data, m_report.size), 0);
    }
    return commands;
}

void SmtpTransaction::execute(SmtpClient& client)
{
    // Precondition: the client has already been greeted.
    TAMRIX_ASSERT(client.state() == PROTOCOL_HELO);
    // The server is recorded before anything runs, so a refused or failed run still names the
    // peer.
    m_report.server = client.envelope().peer;
    bool refused = false;
    try {
        // command() builds a new list on each call, so options changed before execute() take
        // effect. Any exception other than SmtpCommandFailed leaves this method with the report
        // only partly filled.
        command()->execute(client);
    } catch (const SmtpCommandFailed& e) {
        // On a refusal the time is not set, and the report keeps the refused step's name and its
        // reply.
        refused = true;
        m_report.command = e.command();
        m_report.response = e.response();
    }
    if (!refused) {
        // The time is set only when no step was refused, and the reply is then the client's
        // current response.
        m_report.time = base::Timestamp::now();
        m_report.response = client.response();
    }
}

} // namespace smtp
} // namespace tamrix

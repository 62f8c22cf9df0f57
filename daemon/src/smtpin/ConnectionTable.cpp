/*
 * Each handler writes to the connection's management row through connection()->info() and returns
 * 0. Handlers that touch several fields take that handle once into row. The state moves to CONNECT
 * on connect, XCLIENT and STARTTLS. It moves to HELO on HELO/EHLO, end of data, aborted data and
 * RSET, and to MAILFROM, RCPTTO or DATA on those commands. Commands are never counted one by one.
 * catchUpCommands raises the row's counter to the envelope's running count, which also picks up
 * commands that reach no handler here.
 */
#include "smtpin/ConnectionTable.h"

#include "libbase/Ascii.h"
#include "libbase/StringTools.h"
#include "libdebug/Assert.h"
#include "libsmtp/ProtocolState.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpMessages.h"
#include "mgmt/ServiceInfo.h"
#include "mgmt/SmtpConnectionInfo.h"
#include "mgmt/SmtpConnectionRecord.h"
#include "mgmt/SmtpServiceInRecord.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace smtpin {

namespace {

// The row's commands brought up to the engine's count of command lines.
void catchUpCommands(mgmt::SmtpConnectionInfo& row, std::uint64_t next)
{
    // value().first is the counter's current total. For example, a row at 3 and an engine at 5
    // adds 2.
    const std::uint64_t prev = row.commands.value().first;
    // Strictly greater: a catch-up when the engine has counted no new line since the last one
    // fails the assertion.
    TAMRIX_ASSERT(next > prev);
    row.commands.increment(next - prev);
}

} // namespace

ConnectionTable::ConnectionTable() = default;

ConnectionTable::~ConnectionTable() = default;

// Skips leading whitespace, takes the run up to the next whitespace or the end, and upper-cases
// it. "  mail FROM:<a>" gives "MAIL". In an all-space line start reaches size, so the substring is
// empty.
std::string ConnectionTable::getCommandVerb(const std::string& commandLine)
{
    std::string::size_type start = 0;
    while (start < commandLine.size() && base::ascii::isSpace(commandLine[start]))
        ++start;
    std::string::size_type end = start;
    while (end < commandLine.size() && !base::ascii::isSpace(commandLine[end]))
        ++end;
    return base::uppercase(commandLine.substr(start, end - start));
}

void ConnectionTable::setState(smtp::ProtocolState state)
{
    connection()->info()->state = state;
}

// Used by quit and xforward, which change neither state nor flags.
void ConnectionTable::countCommands()
{
    catchUpCommands(*connection()->info(), envelope()->commands);
}

unsigned int ConnectionTable::connect(smtp::SmtpResponse&, const net::SocketAddress&)
{
    const auto row = connection()->info();
    // The row's peer field gets envelope()->local, not the peer argument passed to connect.
    row->peer = envelope()->local;
    row->state = smtp::PROTOCOL_CONNECT;
    return 0;
}

unsigned int ConnectionTable::helo(smtp::SmtpResponse&, const std::string& name, bool ehlo)
{
    const auto row = connection()->info();
    row->helo = name;
    row->state = smtp::PROTOCOL_HELO;
    // The ESMTP flag follows the latest greeting, so a HELO after an EHLO clears it.
    if (ehlo)
        row->flags.set(smtp::VARIANT_ESMTP);
    else
        row->flags.reset(smtp::VARIANT_ESMTP);
    catchUpCommands(*row, envelope()->commands);
    return 0;
}

unsigned int ConnectionTable::data(smtp::SmtpResponse&)
{
    const auto row = connection()->info();
    row->state = smtp::PROTOCOL_DATA;
    catchUpCommands(*row, envelope()->commands);
    return 0;
}

// Bytes are added as chunks arrive. A transfer that is later aborted keeps its bytes counted.
unsigned int ConnectionTable::chunk(smtp::SmtpResponse&, const void*, unsigned long count)
{
    connection()->info()->bytes.increment(count);
    return 0;
}

// A mail counts once its data ends. The state goes back to HELO for the next transaction.
unsigned int ConnectionTable::endofdata(smtp::SmtpResponse&)
{
    const auto row = connection()->info();
    row->mails.increment(1);
    row->state = smtp::PROTOCOL_HELO;
    return 0;
}

// Aborted data counts no mail and only returns the state to HELO.
unsigned int ConnectionTable::abortdata(smtp::SmtpResponse&)
{
    setState(smtp::PROTOCOL_HELO);
    return 0;
}

unsigned int ConnectionTable::reset(smtp::SmtpResponse&)
{
    const auto row = connection()->info();
    row->state = smtp::PROTOCOL_HELO;
    catchUpCommands(*row, envelope()->commands);
    return 0;
}

unsigned int ConnectionTable::quit(smtp::SmtpResponse&)
{
    countCommands();
    return 0;
}

// Like STARTTLS, XCLIENT puts the state back to CONNECT.
unsigned int ConnectionTable::xclient(smtp::SmtpResponse&, const smtp::Xclient&)
{
    const auto row = connection()->info();
    row->state = smtp::PROTOCOL_CONNECT;
    catchUpCommands(*row, envelope()->commands);
    return 0;
}

unsigned int ConnectionTable::xforward(smtp::SmtpResponse&, const smtp::Xforward&)
{
    countCommands();
    return 0;
}

// AUTH sets its flag and leaves the dialogue state as it was.
unsigned int ConnectionTable::auth(smtp::SmtpResponse&, const smtp::Auth&)
{
    const auto row = connection()->info();
    row->flags.set(smtp::VARIANT_AUTH);
    catchUpCommands(*row, envelope()->commands);
    return 0;
}

unsigned int ConnectionTable::starttls(smtp::SmtpResponse&)
{
    const auto row = connection()->info();
    row->state = smtp::PROTOCOL_CONNECT;
    catchUpCommands(*row, envelope()->commands);
    return 0;
}

void ConnectionTable::tlsUpgraded(const std::list<ssl::Certificate>&, const ssl::Cipher&)
{
    connection()->info()->flags.set(smtp::VARIANT_TLS);
}

void ConnectionTable::tlsUpgradeFailed(const ssl::TlsError&)
{
    // Counted with an empty text, and only while counters are enabled.
    recordError(mgmt::REASON_TLS_VERIFICATION, "");
}

void ConnectionTable::reject(const std::string& request, const smtp::SmtpMessageName& entry, const std::string&)
{
    // Entries are matched by address, so only the catalogue objects themselves match, never an
    // equal copy.
    if (&entry == &smtp::SMTP_MSG_AUTH_REQUIRED) {
        recordError(mgmt::REASON_AUTH_REQUIRED, "");
    } else if (&entry == &smtp::SMTP_MSG_SYNTAX_ERROR) {
        // Syntax errors are filed under the verb. For example, "mail from:x" is filed under
        // "MAIL".
        recordError(mgmt::REASON_SYNTAX, getCommandVerb(request));
    } else if (&entry == &smtp::SMTP_MSG_INVALID_COMMAND) {
        recordError(mgmt::REASON_SYNTAX, "");
    } else {
        // Counted on the address and the connection, one handle after the
        // other: the two locks are never held together.
        service()->info()->errors.increment(1);
        connection()->info()->errors.increment(1);
    }
}

unsigned int ConnectionTable::mailfrom(smtp::SmtpResponse&, const net::EmailAddress&, const Parameters&)
{
    const auto row = connection()->info();
    row->state = smtp::PROTOCOL_MAILFROM;
    catchUpCommands(*row, envelope()->commands);
    return 0;
}

unsigned int ConnectionTable::recipient(smtp::SmtpResponse&, const net::EmailAddress&, const Parameters&)
{
    const auto row = connection()->info();
    // Every recipient that reaches this listener is counted, whatever later listeners decide.
    row->recipients.increment(1);
    row->state = smtp::PROTOCOL_RCPTTO;
    catchUpCommands(*row, envelope()->commands);
    return 0;
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix

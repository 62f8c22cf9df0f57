/*
 * Implements the command objects: each execute hands its stored arguments to the matching
 * SmtpClient call, so one command can run on many clients in turn. Rcptto is the one that catches
 * refusals itself, recording them per address and failing only when all were refused. SmtpCommands
 * runs its lists by ascending priority key. messageSize pads a size by a tenth for the SIZE
 * parameter.
 */
#include "libsmtp/SmtpCommand.h"

#include "libdebug/Assert.h"
#include "libio/SeekableDevice.h"
#include "libmime/Email.h"
#include "libsmtp/SmtpClient.h"
#include "libsmtp/SmtpCommandFailed.h"

namespace tamrix {
namespace smtp {

Helo::Helo(const base::BitFlags<HeloFlag, 32>& flags) : m_flags(flags) {}

Helo::Helo(const std::string& name, const base::BitFlags<HeloFlag, 32>& flags) : m_name(name), m_flags(flags) {}

void Helo::execute(SmtpClient& client)
{
    // With HELO_IF_NEEDED, a client already in PROTOCOL_HELO is left as it is; without the flag
    // sendHelo runs every time, even on a greeted client.
    if (m_flags.isSet(HELO_IF_NEEDED) && client.state() == PROTOCOL_HELO)
        return;
    client.sendHelo(m_name);
}

void StartTls::execute(SmtpClient& client)
{
    client.sendStartTls();
}

TlsUpgrade::TlsUpgrade(base::SharedPtr<ssl::SecureSocketManager> manager) : m_manager(manager) {}

void TlsUpgrade::execute(SmtpClient& client)
{
    client.tlsUpgrade(m_manager);
}

AuthCommand::AuthCommand(const Auth& auth) : m_auth(auth) {}

void AuthCommand::execute(SmtpClient& client)
{
    client.sendAuth(m_auth);
}

XclientCommand::XclientCommand(const Xclient& xclient) : m_xclient(xclient) {}

void XclientCommand::execute(SmtpClient& client)
{
    client.sendXclient(m_xclient);
}

XforwardCommand::XforwardCommand(const Xforward& xforward) : m_xforward(xforward) {}

void XforwardCommand::execute(SmtpClient& client)
{
    client.sendXforward(m_xforward);
}

Mailfrom::Mailfrom(const net::EmailAddress& address) : m_address(address), m_mailSize(0), m_dsn(nullptr) {}

Mailfrom::Mailfrom(const net::EmailAddress& address, std::int64_t size)
    : m_address(address), m_mailSize(size), m_dsn(nullptr)
{
}

Mailfrom::Mailfrom(const net::EmailAddress& address, const DsnMailfrom& dsn)
    : m_address(address), m_mailSize(0), m_dsn(&dsn)
{
}

Mailfrom::Mailfrom(const net::EmailAddress& address, std::int64_t size, const DsnMailfrom& dsn)
    : m_address(address), m_mailSize(size), m_dsn(&dsn)
{
}

void Mailfrom::execute(SmtpClient& client)
{
    // A DSN record with nothing in given counts as none, so a default DsnMailfrom goes out
    // instead.
    if (m_dsn != nullptr && !m_dsn->given.empty())
        client.sendMailfrom(m_address, m_mailSize, *m_dsn);
    else
        client.sendMailfrom(m_address, m_mailSize, DsnMailfrom());
}

Rcptto::Rcptto(const Addresses& addresses)
    : m_addresses(addresses), m_accepted(nullptr), m_rejected(nullptr), m_dsn(nullptr)
{
    TAMRIX_ASSERT(!m_addresses.empty());
}

Rcptto::Rcptto(const Addresses& addresses, const DsnMap& dsn)
    : m_accepted(nullptr), m_rejected(nullptr), m_dsn(&dsn)
{
    TAMRIX_ASSERT(!addresses.empty());
    m_addresses = addresses;
}

Rcptto::Rcptto(const Addresses& addresses, Addresses& accepted, Rejected& rejected)
    : m_accepted(&accepted), m_rejected(&rejected), m_dsn(nullptr)
{
    TAMRIX_ASSERT(!addresses.empty());
    m_addresses = addresses;
}

Rcptto::Rcptto(const Addresses& addresses, Addresses& accepted, Rejected& rejected, const DsnMap& dsn)
    : m_accepted(&accepted), m_rejected(&rejected), m_dsn(&dsn)
{
    TAMRIX_ASSERT(!addresses.empty());
    m_addresses = addresses;
}

void Rcptto::execute(SmtpClient& client)
{
    // Counts refused addresses, so that after the loop a count equal to the set's size shows that
    // none was accepted.
    std::size_t failed = 0;
    for (const net::EmailAddress& address : m_addresses) {
        DsnRcptto parameters;
        if (m_dsn != nullptr) {
            // An address missing from the map keeps default-constructed DsnRcptto parameters.
            const DsnMap::const_iterator it = m_dsn->find(address);
            if (it != m_dsn->end())
                parameters = it->second;
        }
        // Only the reply is copied in the handler; the next command goes
        // out after it (a fiber must not switch inside a handler).
        bool refused = false;
        SmtpResponse reply;
        try {
            client.sendRcptto(address, parameters);
        } catch (const SmtpCommandFailed& e) {
            refused = true;
            reply = e.response();
        }
        if (refused) {
            // Without a result map a refusal is still counted, only not recorded.
            if (m_rejected != nullptr)
                (*m_rejected)[address] = reply;
            ++failed;
        } else if (m_accepted != nullptr) {
            m_accepted->insert(address);
        }
    }
    // Example: three addresses all refused give failed 3 == size 3 and throw with
    // client.response(), the reply to the last RCPT; one accepted out of three returns normally.
    if (failed == m_addresses.size())
        throw SmtpCommandFailed("RCPT TO", client.response(), __FILE__, __LINE__);
}

Data::Data(base::SharedPtr<io::SeekableDevice> device) : m_device(device), m_sentSize(nullptr) {}

Data::Data(base::SharedPtr<io::SeekableDevice> device, std::int64_t& sentSize)
    : m_device(device), m_sentSize(&sentSize)
{
}

Data::Data(const mime::Email& email) : m_email(base::fake_shared(email)), m_sentSize(nullptr) {}

Data::Data(const mime::Email& email, std::int64_t& sentSize)
    : m_email(base::fake_shared(email)), m_sentSize(&sentSize)
{
}

void Data::execute(SmtpClient& client)
{
    // The device constructors leave m_email empty, so a mail given by reference is sent as such
    // and otherwise the device is streamed; the count is what sendData reports.
    const std::int64_t count = !m_email.empty() ? client.sendData(*m_email) : client.sendData(*m_device);
    if (m_sentSize != nullptr)
        *m_sentSize = count;
}

SmtpCommands::SmtpCommands() = default;

SmtpCommands::~SmtpCommands() = default;

void SmtpCommands::add(base::SharedPtr<SmtpCommand> command, int priority)
{
    // operator[] creates the list for a new priority; appending keeps commands of one priority in
    // the order they were added.
    m_commands[priority].push_back(command);
}

void SmtpCommands::execute(SmtpClient& client)
{
    // std::map iterates its keys in ascending order, so lower priority numbers run first; an
    // exception from any command skips all later ones.
    for (const auto& group : m_commands)
        for (const base::SharedPtr<SmtpCommand>& command : group.second)
            command->execute(client);
}

std::int64_t messageSize(io::SeekableDevice& device)
{
    // Seeking to the end yields the length; the rewind leaves the device ready for a later Data
    // command to read from its start.
    const std::int64_t size = device.seek(0, io::FROM_END);
    device.seek(0, io::FROM_BEGIN);
    // Adds a tenth by integer division: 1000 bytes announce 1100, while 9 bytes add nothing.
    return size + size / 10;
}

std::int64_t messageSize(const mime::Email& email)
{
    const std::int64_t size = email.parsedSize();
    return size + size / 10;
}

} // namespace smtp
} // namespace tamrix

// The SMTP client of one connection as the rest of the system uses it: a
// low-level client (SmtpClientBase) with the dialogue's protocol state, the
// server profile of the last EHLO reply, the envelope of what this side has
// sent and had accepted, counters of MAIL commands and refused steps, and
// the lists of client-event listeners. Each send... operation runs one step;
// it returns only when the server accepted the step, and otherwise counts
// the error, raises ErrorEvent and throws SmtpCommandFailed naming the step
// ("EHLO", "HELO", "MAIL FROM", "RCPT TO", "DATA", "DATA END", "RSET",
// "AUTH", "STARTTLS", "XCLIENT", "XFORWARD") with the server's reply. An
// EHLO refused with 5xx falls back to HELO for the rest of the connection;
// SIZE, DSN, XCLIENT and XFORWARD go out only as far as the server
// announced them; a mail to a server without 8BITMIME is converted to 7-bit
// when the configuration asks for it.
//
// Input/output failures, time-outs, TLS errors, MIME parse failures and
// refused arguments pass through from below without counting an error; the
// connection is then to be discarded (failed() tells when it is broken).
// Exceptions of listeners reach the caller. No lock: one thread or fiber at
// a time.
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/HostPort.h"
#include "libsmtp/ProtocolState.h"
#include "libsmtp/SmtpClientBase.h"
#include "libsmtp/SmtpClientConfig.h"
#include "libsmtp/SmtpClientEvents.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpProfile.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace io {
class SeekableDevice;
}
namespace mime {
class Email;
}
namespace net {
class Socket;
}
namespace ssl {
class SecureSocket;
class SecureSocketManager;
} // namespace ssl

namespace smtp {

class SmtpClient {
public:
    // Reads the greeting; "SMTP server not ready" when it is not 2xx.
    // serverName: the server's name for TLS (SmtpClientBase).
    SmtpClient(base::SharedPtr<net::Socket> socket, const SmtpClientConfig& config,
               const std::string& serverName = std::string());
    // TLS from the first byte; the envelope's protocol gets no TLS bit.
    SmtpClient(base::SharedPtr<net::Socket> socket, base::SharedPtr<ssl::SecureSocketManager> manager,
               const SmtpClientConfig& config, const std::string& serverName = std::string());
    ~SmtpClient();

    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    const std::string& connectionId() const { return m_envelope.connectionId; }
    EventDispatcher& dispatcher() { return m_dispatcher; }
    ProtocolState state() const { return m_state; }
    const SmtpProfile& serverProfile() const { return m_profile; }
    const SmtpEnvelope& envelope() const { return m_envelope; }
    std::uint32_t mailfroms() const { return m_mailfroms; }
    std::uint32_t errors() const { return m_errors; }
    base::SharedPtr<ssl::SecureSocket> secureSocket() const;
    const SmtpResponse& response() const { return m_client.response(); }
    bool isAlive() { return m_client.isAlive(); }
    bool failed() const { return m_client.failed(); }
    // The configured server this connection was opened for (host as
    // configured, not as resolved); empty unless the factory set it.
    const net::HostPort& serverHost() const { return m_serverHost; }
    void setServerHost(const net::HostPort& server) { m_serverHost = server; }

    // The argument, else the configured name, else "localhost".
    void sendHelo(const std::string& name);
    void sendMailfrom(const net::EmailAddress& address, std::int64_t size, const DsnMailfrom& dsn);
    void sendRcptto(const net::EmailAddress& address, const DsnRcptto& dsn);
    // Bytes sent without the doubled dots.
    std::int64_t sendData(io::SeekableDevice& device);
    std::int64_t sendData(const mime::Email& email);
    void sendRset();
    // The reply is not checked.
    void sendQuit();
    void sendAuth(const Auth& auth);
    void sendStartTls();
    void tlsUpgrade(base::SharedPtr<ssl::SecureSocketManager> manager);
    // A client context that verifies nothing.
    void tlsUpgrade();
    // True when something was sent.
    bool sendXclient(const Xclient& xclient);
    bool sendXforward(const Xforward& xforward);

private:
    void init();
    std::int64_t sendMessage(const mime::Email& email);
    std::int64_t sendMessage7bit(const mime::Email& email);
    // The end of data, whatever the message's fate: returns the count or
    // throws "DATA END".
    std::int64_t finishData(std::int64_t count);
    [[noreturn]] void fail(const std::string& command);
    void setState(ProtocolState state) { m_state = state; }

    SmtpClientConfig m_config;
    SmtpClientBase m_client;
    SmtpProfile m_profile;
    SmtpEnvelope m_envelope;
    EventDispatcher m_dispatcher;
    ProtocolState m_state;
    std::uint32_t m_errors;
    std::uint32_t m_mailfroms;
    bool m_useHelo;
    net::HostPort m_serverHost;
};

} // namespace smtp
} // namespace tamrix

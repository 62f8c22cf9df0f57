// Keeps the management row of one inbound connection current: the local
// address it came in on, the protocol variant (EHLO, TLS, AUTH), where the
// dialogue stands, the HELO name and the counts of mails, recipients,
// bytes, commands and errors. It sees only what every earlier check let
// through and never objects. Commands no event reports (NOOP, VRFY, HELP)
// are counted when the next reported command arrives, from the engine's own
// count. Refusals of the engine count as errors: a missing AUTH under its
// reason, a syntax error under the command's verb, an unknown command
// without one, any other refusal on the counters alone; a failed TLS
// handshake under its reason. Each row update holds the row's lock for that
// update only.
#pragma once

#include "libsmtp/ProtocolState.h"
#include "smtpin/EventListener.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace smtpin {

class ConnectionTable : public EventListener {
public:
    ConnectionTable();
    ~ConnectionTable() override;

    // The first word of a request line in upper case; empty for a blank
    // line.
    static std::string getCommandVerb(const std::string& commandLine);

    // smtp::SmtpEventListener
    unsigned int connect(smtp::SmtpResponse& response, const net::SocketAddress& peer) override;
    unsigned int helo(smtp::SmtpResponse& response, const std::string& name, bool ehlo) override;
    unsigned int data(smtp::SmtpResponse& response) override;
    unsigned int chunk(smtp::SmtpResponse& response, const void* bytes, unsigned long count) override;
    unsigned int endofdata(smtp::SmtpResponse& response) override;
    unsigned int abortdata(smtp::SmtpResponse& response) override;
    unsigned int reset(smtp::SmtpResponse& response) override;
    unsigned int quit(smtp::SmtpResponse& response) override;
    unsigned int xclient(smtp::SmtpResponse& response, const smtp::Xclient& xclient) override;
    unsigned int xforward(smtp::SmtpResponse& response, const smtp::Xforward& xforward) override;
    unsigned int auth(smtp::SmtpResponse& response, const smtp::Auth& auth) override;
    unsigned int starttls(smtp::SmtpResponse& response) override;
    void tlsUpgraded(const std::list<ssl::Certificate>& peerCertificateChain, const ssl::Cipher& cipher) override;
    void tlsUpgradeFailed(const ssl::TlsError& error) override;
    void reject(const std::string& request, const smtp::SmtpMessageName& entry,
                const std::string& message) override;
    using smtp::SmtpEventListener::mailfrom;
    using smtp::SmtpEventListener::recipient;
    unsigned int mailfrom(smtp::SmtpResponse& response, const net::EmailAddress& sender,
                          const Parameters& parameters) override;
    unsigned int recipient(smtp::SmtpResponse& response, const net::EmailAddress& recipient,
                           const Parameters& parameters) override;

private:
    void setState(smtp::ProtocolState state);
    // Brings the row's commands up to the engine's count.
    void countCommands();
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix

// The event log of one inbound SMTP connection: a listener that writes one
// line of the SMTP log catalogue for each event of the session and never
// objects to anything. It keeps its own copy of the given log, on which it
// binds the connection id, the peer, the HELO name, the sender and the id
// of the current message as the dialogue goes on; values of one event only
// (a recipient, an error, XCLIENT, XFORWARD and TLS details) go with that
// one line. Lines before the first transaction show the connection id,
// transaction lines the message id "<connection id>-<n>". Nothing of its
// own fails; failures of the log front end pass through. One connection,
// one fiber: no locking.
#pragma once

#include "libbase/Bindings.h"
#include "liblog/Log.h"
#include "liblog/MessageInfo.h"
#include "libsmtp/SmtpEventListener.h"

namespace tamrix {
namespace smtp {

class SmtpEventLog : public SmtpEventListener {
public:
    // The log's sink and catalogues are shared; its bindings are copied.
    explicit SmtpEventLog(const log::Log& log);
    ~SmtpEventLog() override;

    unsigned int connect(SmtpResponse& response, const net::SocketAddress& peer) override;
    void disconnect() override;
    unsigned int helo(SmtpResponse& response, const std::string& name, bool ehlo) override;
    unsigned int data(SmtpResponse& response) override;
    unsigned int endofdata(SmtpResponse& response) override;
    unsigned int abortdata(SmtpResponse& response) override;
    unsigned int reset(SmtpResponse& response) override;
    unsigned int quit(SmtpResponse& response) override;
    unsigned int xclient(SmtpResponse& response, const Xclient& xclient) override;
    unsigned int xforward(SmtpResponse& response, const Xforward& xforward) override;
    unsigned int auth(SmtpResponse& response, const Auth& auth) override;
    unsigned int starttls(SmtpResponse& response) override;
    void tlsUpgraded(const std::list<ssl::Certificate>& peerCertificateChain,
                     const ssl::Cipher& cipher) override;
    void tlsUpgradeFailed(const ssl::TlsError& error) override;
    void reject(const std::string& request, const SmtpMessageName& entry,
                const std::string& message) override;
    void abort(const std::string& message) override;
    void exception(const std::string& text) override;
    using SmtpEventListener::mailfrom;
    using SmtpEventListener::recipient;
    unsigned int mailfrom(SmtpResponse& response, const net::EmailAddress& sender,
                          const Parameters& parameters) override;
    unsigned int recipient(SmtpResponse& response, const net::EmailAddress& recipient,
                           const Parameters& parameters) override;

    // The transaction reset: drops the sender, binds the number and id of
    // the message that follows.
    void clear();

    const log::Log& log() const { return m_log; }

private:
    enum State {
        STATE_NEW = 0,         // before the connect event
        STATE_CONNECTED = 1,   // after it
        STATE_TRANSACTION = 2  // a message id is bound
    };

    void write(const log::MessageName& message, const base::Bindings& bindings = base::Bindings());
    void bindConnectionId();

    int m_state;
    log::Log m_log;
};

} // namespace smtp
} // namespace tamrix

// The interface through which the SMTP server engine hands every stage of a
// session to the code that decides about it. Each answering event gets the
// reply the engine prepared and returns 0 (continue), 1 (refused: the
// listener's reply is sent, the session goes on) or 2 (refused: the reply is
// sent and the connection closed); notifications return nothing. The
// defaults continue and ignore, so a listener overrides only what it needs.
// The engine binds each listener to the session's envelope and reply texts
// before the session starts. setReply() of an entry with neither a
// configured nor a default text throws base::UndefinedVariable.
#pragma once

#include "libbase/Virtual.h"
#include "libnet/EmailAddress.h"
#include "libnet/SocketAddress.h"
#include "libsmtp/Auth.h"
#include "libsmtp/SmtpMessageInfo.h"
#include "libsmtp/SmtpResponse.h"
#include "libsmtp/Xclient.h"
#include "libsmtp/Xforward.h"
#include "libssl/Certificate.h"
#include "libssl/Cipher.h"
#include "libssl/TlsError.h"

#include <list>
#include <map>
#include <string>

namespace tamrix {
namespace smtp {

class SmtpEnvelope;

class SmtpEventListener : public base::Virtual {
public:
    // The parameters of a MAIL or RCPT command, keywords in upper case.
    using Parameters = std::map<std::string, std::string>;

    SmtpEventListener();
    ~SmtpEventListener() override;

    virtual unsigned int connect(SmtpResponse& response, const net::SocketAddress& peer);
    virtual void disconnect();
    virtual unsigned int helo(SmtpResponse& response, const std::string& name, bool ehlo);
    // The engine calls these two; the defaults pass a copy of the address to
    // the overloads with a constant address, so the sender or recipient
    // changes only through a listener that overrides them.
    virtual unsigned int mailfrom(SmtpResponse& response, net::EmailAddress& sender,
                                  const Parameters& parameters);
    virtual unsigned int recipient(SmtpResponse& response, net::EmailAddress& recipient,
                                   const Parameters& parameters);
    virtual unsigned int data(SmtpResponse& response);
    // A piece of the message of at most 4096 bytes, possibly none.
    virtual unsigned int chunk(SmtpResponse& response, const void* bytes, unsigned long count);
    virtual unsigned int endofdata(SmtpResponse& response);
    // The transfer ended early; the result is not used.
    virtual unsigned int abortdata(SmtpResponse& response);
    virtual unsigned int reset(SmtpResponse& response);
    // The result is not used.
    virtual unsigned int quit(SmtpResponse& response);
    // The attributes as they would become.
    virtual unsigned int xclient(SmtpResponse& response, const Xclient& xclient);
    virtual unsigned int xforward(SmtpResponse& response, const Xforward& xforward);
    virtual unsigned int auth(SmtpResponse& response, const Auth& auth);
    virtual unsigned int starttls(SmtpResponse& response);
    virtual void tlsUpgraded(const std::list<ssl::Certificate>& peerCertificateChain,
                             const ssl::Cipher& cipher);
    virtual void tlsUpgradeFailed(const ssl::TlsError& error);
    // The engine refused a request: the request text, the reply's entry and
    // its message.
    virtual void reject(const std::string& request, const SmtpMessageName& entry,
                        const std::string& message);
    // The engine ends the session with the reply of this message.
    virtual void abort(const std::string& message);
    // An exception ended the session.
    virtual void exception(const std::string& text);
    virtual unsigned int mailfrom(SmtpResponse& response, const net::EmailAddress& sender,
                                  const Parameters& parameters);
    virtual unsigned int recipient(SmtpResponse& response, const net::EmailAddress& recipient,
                                   const Parameters& parameters);

    const SmtpMessageCatalogue* messages() const { return m_messages; }
    SmtpEnvelope* envelope() { return m_envelope; }
    const SmtpEnvelope* envelope() const { return m_envelope; }
    void setMessages(const SmtpMessageCatalogue* messages) { m_messages = messages; }
    void setEnvelope(SmtpEnvelope* envelope) { m_envelope = envelope; }

    // The entry's code with its configured text, else its default text; the
    // response's bindings stay.
    void setReply(SmtpResponse& response, const SmtpMessageName& entry) const;

private:
    const SmtpMessageCatalogue* m_messages; // not owned: the engine's configuration
    SmtpEnvelope* m_envelope;               // not owned: the engine's
};

} // namespace smtp
} // namespace tamrix

// The listener the server engine holds: an ordered list of listeners, each
// event handed to them in registration order. An answering event stops at
// the first listener that objects and returns its result (0 when all
// continue); MAIL and RCPT go to the listeners' modifiable-address
// operations, so a rewritten address reaches the later listeners and the
// engine. Notifications reach every listener. An exception from a listener
// ends the walk and is thrown on as SmtpEventListenerException with the
// same message, file and line. Registering an empty pointer, and calling the
// multiplexer's own constant-address mailfrom or recipient, are assertion
// failures. Used by one fiber; no locking.
#pragma once

#include "libbase/SharedPtr.h"
#include "libsmtp/SmtpEventListener.h"

#include <vector>

namespace tamrix {
namespace smtp {

class SmtpEventMultiplexer : public SmtpEventListener {
public:
    SmtpEventMultiplexer();
    ~SmtpEventMultiplexer() override;

    // Appends the listener; the multiplexer shares its ownership.
    void enregister(const base::SharedPtr<SmtpEventListener>& listener);
    // The listeners in the order they are asked.
    const std::vector<base::SharedPtr<SmtpEventListener>>& listeners() const { return m_listeners; }

    unsigned int connect(SmtpResponse& response, const net::SocketAddress& peer) override;
    void disconnect() override;
    unsigned int helo(SmtpResponse& response, const std::string& name, bool ehlo) override;
    unsigned int mailfrom(SmtpResponse& response, net::EmailAddress& sender,
                          const Parameters& parameters) override;
    unsigned int recipient(SmtpResponse& response, net::EmailAddress& recipient,
                           const Parameters& parameters) override;
    unsigned int data(SmtpResponse& response) override;
    unsigned int chunk(SmtpResponse& response, const void* bytes, unsigned long count) override;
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
    // Never to be called: assertion failures.
    unsigned int mailfrom(SmtpResponse& response, const net::EmailAddress& sender,
                          const Parameters& parameters) override;
    unsigned int recipient(SmtpResponse& response, const net::EmailAddress& recipient,
                           const Parameters& parameters) override;

private:
    template <class Event>
    unsigned int ask(Event event);
    template <class Event>
    void tell(Event event);

    std::vector<base::SharedPtr<SmtpEventListener>> m_listeners;
};

} // namespace smtp
} // namespace tamrix

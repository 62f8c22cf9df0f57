/*
 * Fans each event out to the listeners registered with enregister(), in registration order.
 * Answering events go through ask(), which stops at the first listener returning non-zero and
 * returns that code, so later listeners never see an event an earlier one refused. Notifications
 * go through tell(), which reaches each listener unless one throws. Any exception from a listener
 * is rethrown as an SmtpEventListenerException. The constant-address overloads are not meant to be
 * reached and fail if called.
 */
#include "libsmtp/SmtpEventMultiplexer.h"

#include "libdebug/Assert.h"
#include "libsmtp/SmtpEventListenerException.h"

namespace tamrix {
namespace smtp {

SmtpEventMultiplexer::SmtpEventMultiplexer() = default;

SmtpEventMultiplexer::~SmtpEventMultiplexer() = default;

void SmtpEventMultiplexer::enregister(const base::SharedPtr<SmtpEventListener>& listener)
{
    // ask() and tell() dereference every entry without checking, so empty pointers are refused at
    // registration.
    TAMRIX_ASSERT(!listener.empty());
    // Registration order is call order; a listener registered twice receives each event twice.
    m_listeners.push_back(listener);
}

// Walks the listeners until one objects; a listener's exception becomes an
// SmtpEventListenerException.
template <class Event>
unsigned int SmtpEventMultiplexer::ask(Event event)
{
    // One reply object travels along the chain, so each listener sees what earlier ones wrote into
    // it; with no listeners the result is 0.
    try {
        for (const base::SharedPtr<SmtpEventListener>& listener : m_listeners) {
            const unsigned int result = event(*listener);
            // E.g. listeners returning 0, 1 and 2: the second's 1 is returned and the third is
            // never called.
            if (result != 0)
                return result;
        }
    } catch (...) {
        // Any exception, whatever its type, leaves as an SmtpEventListenerException; the loop is
        // not resumed, so the remaining listeners miss the event.
        debug::rethrow<SmtpEventListenerException>();
    }
    return 0;
}

template <class Event>
void SmtpEventMultiplexer::tell(Event event)
{
    try {
        // No early exit: a notification reaches each listener unless one throws, which ends the
        // walk.
        for (const base::SharedPtr<SmtpEventListener>& listener : m_listeners)
            event(*listener);
    } catch (...) {
        debug::rethrow<SmtpEventListenerException>();
    }
}

unsigned int SmtpEventMultiplexer::connect(SmtpResponse& response, const net::SocketAddress& peer)
{
    return ask([&](SmtpEventListener& l) { return l.connect(response, peer); });
}

void SmtpEventMultiplexer::disconnect()
{
    tell([&](SmtpEventListener& l) { l.disconnect(); });
}

unsigned int SmtpEventMultiplexer::helo(SmtpResponse& response, const std::string& name, bool ehlo)
{
    return ask([&](SmtpEventListener& l) { return l.helo(response, name, ehlo); });
}

unsigned int SmtpEventMultiplexer::mailfrom(SmtpResponse& response, net::EmailAddress& sender,
                                            const Parameters& parameters)
{
    // The non-constant address is passed on, so a listener overriding this overload can change it,
    // and later listeners see the changed address.
    return ask([&](SmtpEventListener& l) { return l.mailfrom(response, sender, parameters); });
}

unsigned int SmtpEventMultiplexer::recipient(SmtpResponse& response, net::EmailAddress& recipient,
                                             const Parameters& parameters)
{
    return ask(
        [&](SmtpEventListener& l) { return l.recipient(response, recipient, parameters); });
}

unsigned int SmtpEventMultiplexer::data(SmtpResponse& response)
{
    return ask([&](SmtpEventListener& l) { return l.data(response); });
}

unsigned int SmtpEventMultiplexer::chunk(SmtpResponse& response, const void* bytes,
                                         unsigned long count)
{
    return ask([&](SmtpEventListener& l) { return l.chunk(response, bytes, count); });
}

unsigned int SmtpEventMultiplexer::endofdata(SmtpResponse& response)
{
    return ask([&](SmtpEventListener& l) { return l.endofdata(response); });
}

unsigned int SmtpEventMultiplexer::abortdata(SmtpResponse& response)
{
    return ask([&](SmtpEventListener& l) { return l.abortdata(response); });
}

unsigned int SmtpEventMultiplexer::reset(SmtpResponse& response)
{
    return ask([&](SmtpEventListener& l) { return l.reset(response); });
}

unsigned int SmtpEventMultiplexer::quit(SmtpResponse& response)
{
    return ask([&](SmtpEventListener& l) { return l.quit(response); });
}

unsigned int SmtpEventMultiplexer::xclient(SmtpResponse& response, const Xclient& xclient)
{
    return ask([&](SmtpEventListener& l) { return l.xclient(response, xclient); });
}

unsigned int SmtpEventMultiplexer::xforward(SmtpResponse& response, const Xforward& xforward)
{
    return ask([&](SmtpEventListener& l) { return l.xforward(response, xforward); });
}

unsigned int SmtpEventMultiplexer::auth(SmtpResponse& response, const Auth& auth)
{
    return ask([&](SmtpEventListener& l) { return l.auth(response, auth); });
}

unsigned int SmtpEventMultiplexer::starttls(SmtpResponse& response)
{
    return ask([&](SmtpEventListener& l) { return l.starttls(response); });
}

void SmtpEventMultiplexer::tlsUpgraded(const std::list<ssl::Certificate>& peerCertificateChain,
                                       const ssl::Cipher& cipher)
{
    tell([&](SmtpEventListener& l) { l.tlsUpgraded(peerCertificateChain, cipher); });
}

void SmtpEventMultiplexer::tlsUpgradeFailed(const ssl::TlsError& error)
{
    tell([&](SmtpEventListener& l) { l.tlsUpgradeFailed(error); });
}

void SmtpEventMultiplexer::reject(const std::string& request, const SmtpMessageName& entry,
                                  const std::string& message)
{
    tell([&](SmtpEventListener& l) { l.reject(request, entry, message); });
}

void SmtpEventMultiplexer::abort(const std::string& message)
{
    tell([&](SmtpEventListener& l) { l.abort(message); });
}

void SmtpEventMultiplexer::exception(const std::string& text)
{
    tell([&](SmtpEventListener& l) { l.exception(text); });
}

unsigned int SmtpEventMultiplexer::mailfrom(SmtpResponse&, const net::EmailAddress&,
                                            const Parameters&)
{
    // The non-constant override above sends each listener the non-constant call, so this overload
    // is reached only when a caller invokes the constant version on the multiplexer directly.
    TAMRIX_FAIL("Called wrong SmtpEventListener::mailfrom event handler");
}

unsigned int SmtpEventMultiplexer::recipient(SmtpResponse&, const net::EmailAddress&,
                                             const Parameters&)
{
    TAMRIX_FAIL("Called wrong SmtpEventListener::recipient event handler");
}

} // namespace smtp
} // namespace tamrix

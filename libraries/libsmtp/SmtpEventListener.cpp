/*
 * Default behaviour of the listener interface: answering events return 0 so the engine continues,
 * notifications do nothing, and the non-constant address overloads forward to the constant ones.
 * setReply() fills a reply from the bound message catalogue, or else from the entry's built-in
 * text.
 */
#include "libsmtp/SmtpEventListener.h"

#include "libbase/UndefinedVariable.h"

namespace tamrix {
namespace smtp {

// Both pointers start null; until the engine sets them, envelope() returns null and setReply()
// uses only default texts.
SmtpEventListener::SmtpEventListener() : m_messages(nullptr), m_envelope(nullptr) {}

SmtpEventListener::~SmtpEventListener() = default;

unsigned int SmtpEventListener::connect(SmtpResponse&, const net::SocketAddress&)
{
    return 0;
}

void SmtpEventListener::disconnect() {}

unsigned int SmtpEventListener::helo(SmtpResponse&, const std::string&, bool)
{
    return 0;
}

unsigned int SmtpEventListener::mailfrom(SmtpResponse& response, net::EmailAddress& sender,
                                         const Parameters& parameters)
{
    // The copy is const, so overload resolution picks the constant-address version, and the
    // engine's address cannot be changed through this default.
    const net::EmailAddress copy(sender);
    return mailfrom(response, copy, parameters);
}

unsigned int SmtpEventListener::recipient(SmtpResponse& response, net::EmailAddress& recipient,
                                          const Parameters& parameters)
{
    const net::EmailAddress copy(recipient);
    // this-> is needed because the parameter named recipient hides the member function.
    return this->recipient(response, copy, parameters);
}

unsigned int SmtpEventListener::data(SmtpResponse&)
{
    return 0;
}

unsigned int SmtpEventListener::chunk(SmtpResponse&, const void*, unsigned long)
{
    return 0;
}

unsigned int SmtpEventListener::endofdata(SmtpResponse&)
{
    return 0;
}

unsigned int SmtpEventListener::abortdata(SmtpResponse&)
{
    return 0;
}

unsigned int SmtpEventListener::reset(SmtpResponse&)
{
    return 0;
}

unsigned int SmtpEventListener::quit(SmtpResponse&)
{
    return 0;
}

unsigned int SmtpEventListener::xclient(SmtpResponse&, const Xclient&)
{
    return 0;
}

unsigned int SmtpEventListener::xforward(SmtpResponse&, const Xforward&)
{
    return 0;
}

unsigned int SmtpEventListener::auth(SmtpResponse&, const Auth&)
{
    return 0;
}

unsigned int SmtpEventListener::starttls(SmtpResponse&)
{
    return 0;
}

void SmtpEventListener::tlsUpgraded(const std::list<ssl::Certificate>&, const ssl::Cipher&) {}

void SmtpEventListener::tlsUpgradeFailed(const ssl::TlsError&) {}

void SmtpEventListener::reject(const std::string&, const SmtpMessageName&, const std::string&) {}

void SmtpEventListener::abort(const std::string&) {}

void SmtpEventListener::exception(const std::string&) {}

unsigned int SmtpEventListener::mailfrom(SmtpResponse&, const net::EmailAddress&,
                                         const Parameters&)
{
    return 0;
}

unsigned int SmtpEventListener::recipient(SmtpResponse&, const net::EmailAddress&,
                                          const Parameters&)
{
    return 0;
}

void SmtpEventListener::setReply(SmtpResponse& response, const SmtpMessageName& entry) const
{
    // With a catalogue bound, its text is used and the entry's default is not consulted.
    if (m_messages) {
        response.setReply(entry.info.code, m_messages->get(entry));
        return;
    }
    // Without a catalogue, an entry that has no default throws, naming the entry, instead of
    // sending an empty reply.
    if (!entry.hasDefault)
        throw base::UndefinedVariable(entry.info.name, __FILE__, __LINE__);
    response.setReply(entry.info.code, entry.defaultValue);
}

} // namespace smtp
} // namespace tamrix

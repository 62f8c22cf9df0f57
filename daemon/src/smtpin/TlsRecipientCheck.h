// Enforces the TLS policy per recipient: asked with the connecting client's
// address (never one a proxy announced), the sender and the recipient, the
// policy demands nothing, an encrypted session, or a client certificate
// that verifies against the recipient domain's trust store and carries the
// expected common name (the configured one, else the client's reverse DNS
// name; compared without regard to ASCII case, as DNS names are). A
// recipient without the demanded TLS is refused with 550, the session goes
// on so that the client may STARTTLS and try again. Only TLS failures of
// the trust store and a missing reverse name are taken as failed
// verifications; other failures of the queries or the resolver reach the
// engine. The reverse lookup parks the connection's fiber.
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libssl/Certificate.h"
#include "libssl/Cipher.h"
#include "smtpin/EventListener.h"

#include <list>
#include <string>

namespace tamrix {
namespace net {
class Resolver;
}

namespace sorvane {
namespace policy {
class CertificateQuery;
class TlsPolicyQuery;
} // namespace policy

namespace smtpin {

class TlsRecipientCheck : public EventListener {
public:
    TlsRecipientCheck(base::SharedPtr<policy::TlsPolicyQuery> tlsPolicies,
                      base::SharedPtr<policy::CertificateQuery> certificates, net::Resolver& resolver);
    ~TlsRecipientCheck() override;

    // smtp::SmtpEventListener
    unsigned int connect(smtp::SmtpResponse& response, const net::SocketAddress& peer) override;
    void tlsUpgraded(const std::list<ssl::Certificate>& peerCertificateChain, const ssl::Cipher& cipher) override;
    using smtp::SmtpEventListener::mailfrom;
    using smtp::SmtpEventListener::recipient;
    unsigned int mailfrom(smtp::SmtpResponse& response, const net::EmailAddress& sender,
                          const Parameters& parameters) override;
    unsigned int recipient(smtp::SmtpResponse& response, const net::EmailAddress& address,
                           const Parameters& parameters) override;

private:
    // True when the client's certificate satisfies the store and the name;
    // else false with the reason in error.
    bool verify(const std::string& certificatesName, const std::string& commonName, std::string& error);

    base::SharedPtr<policy::TlsPolicyQuery> m_tlsPolicies;
    base::SharedPtr<policy::CertificateQuery> m_certificates;
    net::Resolver& m_resolver;
    net::IpAddress m_clientAddress;
    net::EmailAddress m_sender;
    ssl::Cipher m_cipher;
    std::list<ssl::Certificate> m_peerCertificates;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix

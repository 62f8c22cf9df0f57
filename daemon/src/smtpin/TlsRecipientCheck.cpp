/*
 * Works as a chain of event callbacks that keep per-connection state: connect records the peer's
 * address, tlsUpgraded the client's chain and cipher, mailfrom the sender, and each recipient then
 * reads all three to ask the policy query. Only recipient can refuse. It relies on those earlier
 * events having filled the fields, and verify draws on the certificate query and, when no name is
 * configured, the resolver.
 */
#include "smtpin/TlsRecipientCheck.h"

#include "common/Logging.h"
#include "libbase/StringTools.h"
#include "libdebug/Assert.h"
#include "libnet/NameNotFound.h"
#include "libnet/Resolver.h"
#include "libnet/SocketAddress.h"
#include "libsmtp/SmtpVariables.h"
#include "libssl/CertificateStore.h"
#include "libssl/DistinguishedName.h"
#include "libssl/SecureSocketConfig.h"
#include "libssl/TlsError.h"
#include "policy/CertificateQuery.h"
#include "policy/TlsPolicyParameters.h"
#include "policy/TlsPolicyQuery.h"
#include "smtpin/SmtpMessages.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

TlsRecipientCheck::TlsRecipientCheck(base::SharedPtr<policy::TlsPolicyQuery> tlsPolicies,
                                     base::SharedPtr<policy::CertificateQuery> certificates,
                                     net::Resolver& resolver)
    : m_tlsPolicies(std::move(tlsPolicies)), m_certificates(std::move(certificates)), m_resolver(resolver)
{
}

TlsRecipientCheck::~TlsRecipientCheck() = default;

unsigned int TlsRecipientCheck::connect(smtp::SmtpResponse&, const net::SocketAddress& peer)
{
    // Only the address is kept; the port plays no part in the policy or in the reverse lookup.
    m_clientAddress = peer.ip();
    return 0;
}

void TlsRecipientCheck::tlsUpgraded(const std::list<ssl::Certificate>& peerCertificateChain,
                                    const ssl::Cipher& cipher)
{
    // The chain is kept whole, and verify treats its front element as the client's own certificate
    // whose common name is compared.
    m_peerCertificates = peerCertificateChain;
    m_cipher = cipher;
}

unsigned int TlsRecipientCheck::mailfrom(smtp::SmtpResponse&, const net::EmailAddress& sender, const Parameters&)
{
    m_sender = sender;
    return 0;
}

unsigned int TlsRecipientCheck::recipient(smtp::SmtpResponse& response, const net::EmailAddress& address,
                                          const Parameters&)
{
    // The policy is asked once per recipient, so one transaction can hold recipients with
    // different demands.
    const policy::TlsPolicyParameters demand = m_tlsPolicies->getTlsPolicy(m_clientAddress, m_sender, address);
    switch (demand.requirement) {
    case policy::TLS_POLICY_NONE:
        return 0;
    case policy::TLS_POLICY_ENCRYPTED:
    case policy::TLS_POLICY_VERIFIED:
        break;
    default:
        // Any other requirement value stops the process through the assertion rather than being
        // treated as permissive.
        TAMRIX_FAIL("invalid tls policy");
    }
    base::Bindings own;
    own.set(smtp::variables::VAR_SMTP_RCPTTO, address.toString());
    // Both ENCRYPTED and VERIFIED need encryption, so this test comes first; a cipher of zero bits
    // counts as no encryption at all.
    if (m_cipher.bits == 0) {
        recordError(mgmt::REASON_TLS_REQUIRED, "RCPT");
        log().log(common::NOTICE_TLS_NOT_ENCRYPTED, logBindings(own));
        setReply(response, SMTP_MSG_TLS_NOT_ENCRYPTED);
        // Returning 1 refuses only this recipient; later RCPT commands are still judged on their
        // own.
        return 1;
    }
    if (demand.requirement == policy::TLS_POLICY_ENCRYPTED)
        return 0;
    std::string error;
    if (verify(demand.certificates, demand.commonName, error))
        return 0;
    recordError(mgmt::REASON_TLS_VERIFICATION, "RCPT");
    own.set(smtp::variables::VAR_SMTP_MESSAGE, error);
    log().log(common::NOTICE_TLS_VERIFICATION_FAILED, logBindings(own));
    setReply(response, SMTP_MSG_TLS_VERIFICATION_FAILED);
    return 1;
}

bool TlsRecipientCheck::verify(const std::string& certificatesName, const std::string& commonName,
                               std::string& error)
{
    // With an empty chain the client presented no certificate, so neither the store nor the name
    // can be checked.
    if (m_peerCertificates.empty()) {
        error = "missing client certificate";
        return false;
    }
    try {
        // The trust store is chosen by the name the policy gave, and the chain is verified as a
        // TLS client's to the default depth.
        const base::SharedPtr<ssl::CertificateStore> store = m_certificates->getCertificates(certificatesName);
        if (!store->verify(m_peerCertificates, ssl::TLS_CLIENT, ssl::SecureSocketConfig::DEFAULT_VERIFY_DEPTH)) {
            error = "client certificate not trusted";
            return false;
        }
    } catch (const ssl::TlsError& e) {
        error = e.what();
        return false;
    }
    std::string expected = commonName;
    if (expected.empty()) {
        try {
            // With no configured name, the expected name is the client's reverse DNS name.
            // NameNotFound becomes a failure, but any other resolver error propagates.
            expected = m_resolver.lookup(m_clientAddress);
        } catch (const net::NameNotFound&) {
            error = "missing reverse dns entry";
            return false;
        }
    }
    // Names of the DNS compare without regard to ASCII case, and a reverse
    // answer keeps the case of its zone.
    if (!base::equalNoCase(m_peerCertificates.front().subject().commonName, expected)) {
        error = "wrong common name";
        return false;
    }
    return true;
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix

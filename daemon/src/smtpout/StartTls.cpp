/*
 * Upgrades an outbound SMTP connection to TLS as the configured encryption mode demands and checks
 * what the upgrade produced. In mode NONE execute does nothing. When the server does not offer
 * STARTTLS, OPTIONAL mode goes on in plain text and every other mode throws TlsError. After the
 * upgrade the cipher must have key bits, and VERIFIED mode also verifies the server's chain
 * against the store and compares the certificate's common name with an expected name. That name is
 * the configured parameter if set, else the relay's configured host name, else the reverse name of
 * the peer address from the resolver.
 */
#include "smtpout/StartTls.h"

#include "libdebug/Assert.h"
#include "libnet/IpAddress.h"
#include "libnet/NameNotFound.h"
#include "libnet/posix/DefaultResolver.h"
#include "libsmtp/SmtpClient.h"
#include "libsmtp/SmtpProtocolConfig.h"
#include "libssl/Certificate.h"
#include "libssl/CertificateStore.h"
#include "libssl/Cipher.h"
#include "libssl/SecureSocket.h"
#include "libssl/SecureSocketConfig.h"
#include "libssl/TlsError.h"

namespace tamrix {
namespace sorvane {
namespace smtpout {

namespace {

// The relay was configured as an IP address rather than a name.
bool isAddressLiteral(const std::string& host)
{
    try {
        net::IpAddress address(host);
        return true;
    } catch (const debug::Exception&) {
        return false;
    }
}

} // namespace

StartTls::StartTls(const common::Encryption& encryption, base::SharedPtr<ssl::CertificateStore> store)
    : StartTls(encryption, store, net::DefaultResolver::instance())
{
}

StartTls::StartTls(const common::Encryption& encryption, base::SharedPtr<ssl::CertificateStore> store,
                   net::Resolver& resolver)
    : m_mode(encryption.mode), m_serverName(encryption.parameter), m_store(store), m_resolver(resolver)
{
    // The store is required even in modes that never verify a chain.
    TAMRIX_ASSERT(!m_store.empty());
}

void StartTls::execute(smtp::SmtpClient& client)
{
    if (m_mode == common::ENCRYPTION_NONE)
        return;
    if (!client.serverProfile().extensions.isSet(smtp::EXTENSION_STARTTLS)) {
        if (m_mode == common::ENCRYPTION_OPTIONAL)
            return;
        throw ssl::TlsError("No TLS offered", __FILE__, __LINE__);
    }
    // The STARTTLS command has to be answered before the socket is upgraded; secureSocket() is
    // used only after tlsUpgrade.
    client.sendStartTls();
    client.tlsUpgrade();
    checkCipher(client.secureSocket()->cipher());
    if (m_mode == common::ENCRYPTION_VERIFIED) {
        checkCertificate(client);
        checkCommonName(client);
    }
}

void StartTls::checkCipher(const ssl::Cipher& cipher)
{
    // A cipher with zero bits encrypts nothing, so the session is refused even though the
    // handshake succeeded.
    if (cipher.bits <= 0)
        throw ssl::TlsError("NULL cipher", __FILE__, __LINE__);
}

std::string StartTls::expectedServerName(smtp::SmtpClient& client) const
{
    if (!m_serverName.empty())
        return m_serverName;
    // A relay configured by name must prove that name: the reverse name of
    // whatever address answered is chosen by whoever answers the lookup.
    const std::string& configured = client.serverHost().host();
    if (!configured.empty() && !isAddressLiteral(configured))
        return configured;
    // Reached only without a parameter and with an empty or address-literal host, so the name
    // rests on whatever the reverse lookup returns.
    const net::IpAddress& address = client.envelope().peer.ip();
    try {
        return m_resolver.lookup(address);
    } catch (const net::NameNotFound&) {
        throw ssl::TlsError("Reverse lookup of server address failed: " + address.toString(), __FILE__,
                            __LINE__);
    }
}

void StartTls::checkCertificate(smtp::SmtpClient& client) const
{
    // The chain is checked for server use, no deeper than the library's default verify depth.
    if (!m_store->verify(client.secureSocket()->peerCertificateChain(), ssl::TLS_SERVER,
                         ssl::SecureSocketConfig::DEFAULT_VERIFY_DEPTH))
        throw ssl::TlsError("Verification failed", __FILE__, __LINE__);
}

void StartTls::checkCommonName(smtp::SmtpClient& client) const
{
    const std::string actual = client.secureSocket()->peerCertificate().subject().commonName;
    const std::string expected = expectedServerName(client);
    // The comparison is byte for byte, so "Relay.Example" against "relay.example" is a mismatch.
    if (actual != expected)
        throw ssl::TlsError("Common name mismatch, expected \"" + expected + "\" but was \"" + actual + "\"",
                            __FILE__, __LINE__);
}

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix

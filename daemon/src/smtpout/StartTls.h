// A relay pool's TLS policy, run on every new connection of the pool after
// the first greeting: STARTTLS when the relay offers it, then the checks
// that the pool's mode asks for. Mode "optional" goes on in plain text only
// when STARTTLS is not offered at all; a refused STARTTLS or a failed
// handshake fails the connection in every mode, so that no mail goes out in
// the clear over a relay that was meant to encrypt. "enforced" and
// "verified" need STARTTLS and a cipher with secret bits; "verified" also
// needs a chain that verifies against the pool's store and a common name
// equal, byte for byte, to the expected name: the configured one, else the
// host name the relay was configured under, else (a relay configured as
// an address literal) the reverse name of the address connected to.
//
// execute returns when the connection may be used and throws otherwise:
// ssl::TlsError with the policy's texts, the client's own failure for
// STARTTLS, the TLS layer's for the handshake. Holds only values fixed at
// construction; one object serves every connection of its pool at once.
#pragma once

#include "common/Encryption.h"
#include "libbase/SharedPtr.h"
#include "libsmtp/SmtpCommand.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace net {
class Resolver;
}
namespace ssl {
class CertificateStore;
class Cipher;
} // namespace ssl

namespace sorvane {
namespace smtpout {

class StartTls : public smtp::SmtpCommand {
public:
    // The resolver answers the reverse lookups of address-literal relays
    // and must outlive the command; the process-wide one by default.
    StartTls(const common::Encryption& encryption, base::SharedPtr<ssl::CertificateStore> store);
    StartTls(const common::Encryption& encryption, base::SharedPtr<ssl::CertificateStore> store,
             net::Resolver& resolver);

    void execute(smtp::SmtpClient& client) override;

    // "NULL cipher" for a cipher without secret bits.
    static void checkCipher(const ssl::Cipher& cipher);

private:
    std::string expectedServerName(smtp::SmtpClient& client) const;
    void checkCertificate(smtp::SmtpClient& client) const;
    void checkCommonName(smtp::SmtpClient& client) const;

    std::int32_t m_mode;
    std::string m_serverName;
    base::SharedPtr<ssl::CertificateStore> m_store;
    net::Resolver& m_resolver;
};

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix

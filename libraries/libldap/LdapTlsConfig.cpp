/*
 * Names the certificate levels and maps them to the client library's numbers. It also orders the
 * TLS records field by field for map keys.
 */
#include "libldap/LdapTlsConfig.h"

#include <tuple>

namespace tamrix {
namespace ldap {

std::string toString(RequireCert requireCert)
{
    switch (requireCert) {
    case REQUIRE_CERT_NEVER:
        return "never";
    case REQUIRE_CERT_ALLOW:
        return "allow";
    case REQUIRE_CERT_TRY:
        return "try";
    case REQUIRE_CERT_DEMAND:
        return "demand";
    }
    return std::string();
}

// The library numbers do not follow the enum order: ALLOW 1 becomes 3, TRY 2 becomes 4 and DEMAND
// 3 becomes 2. Code passing the enum value straight to the library would therefore pick the wrong
// level.
int toLibraryValue(RequireCert requireCert)
{
    switch (requireCert) {
    case REQUIRE_CERT_NEVER:
        return 0;
    case REQUIRE_CERT_ALLOW:
        return 3;
    case REQUIRE_CERT_TRY:
        return 4;
    case REQUIRE_CERT_DEMAND:
        return 2;
    }
    // Only a value outside the enum gets here, and it gets the NEVER number.
    return 0;
}

LdapTlsConfig::LdapTlsConfig() : startTls(false), requireCert(DEFAULT_REQUIRE_CERT) {}

bool LdapTlsConfig::operator<(const LdapTlsConfig& other) const
{
    // Without StartTLS first; io::Path's order agrees with its equality.
    return std::tie(startTls, caCertFile, caCertDir, certFile, keyFile, requireCert) <
           std::tie(other.startTls, other.caCertFile, other.caCertDir, other.certFile, other.keyFile,
                    other.requireCert);
}

} // namespace ldap
} // namespace tamrix

#include "libldap/LdapTlsConfig.h"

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

LdapTlsConfig::LdapTlsConfig() : startTls(false), requireCert(DEFAULT_REQUIRE_CERT) {}

namespace {

// -1, 0 or 1 by the order and equality of io::Path.
int compare(const io::Path& a, const io::Path& b)
{
    if (a < b)
        return -1;
    return a == b ? 0 : 1;
}

} // namespace

bool LdapTlsConfig::operator<(const LdapTlsConfig& other) const
{
    if (startTls != other.startTls)
        return !startTls;
    const io::Path* const mine[] = {&caCertFile, &caCertDir, &certFile, &keyFile};
    const io::Path* const theirs[] = {&other.caCertFile, &other.caCertDir, &other.certFile, &other.keyFile};
    for (int i = 0; i < 4; ++i) {
        const int order = compare(*mine[i], *theirs[i]);
        if (order != 0)
            return order < 0;
    }
    return requireCert < other.requireCert;
}

} // namespace ldap
} // namespace tamrix

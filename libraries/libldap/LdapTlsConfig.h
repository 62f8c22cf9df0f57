// The TLS options of one directory connection: whether a plain connection
// is upgraded by StartTLS, the trusted CA file and directory, the client
// certificate and key (each used only when not empty), and how strictly
// the server certificate is checked (RequireCert, text by toString; a value
// outside the table reads as the empty text). A plain copyable record with
// its defaults; nothing fails. Ordered only for map keys: field by field in
// declaration order.
#pragma once

#include "libio/Path.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace ldap {

enum RequireCert : std::int32_t {
    REQUIRE_CERT_NEVER = 0,
    REQUIRE_CERT_ALLOW = 1,
    REQUIRE_CERT_TRY = 2,
    REQUIRE_CERT_DEMAND = 3
};

// "never", "allow", "try", "demand"; "" for any other value.
std::string toString(RequireCert requireCert);

// The client library's require-certificate level (its NEVER 0, DEMAND 2,
// ALLOW 3, TRY 4); a value outside the table checks nothing, as never does.
int toLibraryValue(RequireCert requireCert);

struct LdapTlsConfig {
    static constexpr RequireCert DEFAULT_REQUIRE_CERT = REQUIRE_CERT_DEMAND;

    LdapTlsConfig();

    bool operator<(const LdapTlsConfig& other) const;

    // Upgrade a plain connection with the StartTLS extended operation.
    bool startTls;
    io::Path caCertFile;
    io::Path caCertDir;
    io::Path certFile;
    io::Path keyFile;
    RequireCert requireCert;
};

} // namespace ldap
} // namespace tamrix

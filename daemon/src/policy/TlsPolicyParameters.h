// The TLS requirement of an SMTP session for one recipient: none, encrypted,
// or encrypted with a client certificate that verifies against a named trust
// store and carries an expected common name. A plain copyable record whose
// defaults demand nothing; nothing fails here.
#pragma once

#include <cstdint>
#include <string>

namespace tamrix {
namespace sorvane {
namespace policy {

enum TlsRequirement : int32_t {
    TLS_POLICY_NONE = 0,
    TLS_POLICY_ENCRYPTED = 1,
    TLS_POLICY_VERIFIED = 2,
};

struct TlsPolicyParameters {
    static constexpr TlsRequirement DEFAULT_REQUIREMENT = TLS_POLICY_NONE;

    TlsPolicyParameters() : requirement(DEFAULT_REQUIREMENT) {}
    TlsPolicyParameters(TlsRequirement requirement, const std::string& commonName,
                        const std::string& certificates = std::string())
        : requirement(requirement), commonName(commonName), certificates(certificates)
    {
    }

    TlsRequirement requirement;
    // The subject common name the client certificate must carry; empty
    // means the client's reverse DNS name.
    std::string commonName;
    // The name under which the certificate query finds the trust store.
    std::string certificates;
};

bool operator==(const TlsPolicyParameters& a, const TlsPolicyParameters& b);
bool operator!=(const TlsPolicyParameters& a, const TlsPolicyParameters& b);

} // namespace policy
} // namespace sorvane
} // namespace tamrix

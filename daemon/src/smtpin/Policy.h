// One TLS policy: the recipient domains it covers, its validations and the
// trusted certificates (a PEM file and/or a hashed directory) against which
// client certificates of those recipients' senders are verified. A plain
// record, empty by default.
//
// evaluate() enters the policy into the configuration's stores: its rules
// into the TLS policy store (a later rule for the same key replaces an
// earlier one), its trusted certificates into the certificate stores of its
// recipient domains. A trusted file or directory that does not exist is
// io::IoException "invalid path to certificate `<path>'" ("... certificate
// directory ..."); what the store refuses passes through.
#pragma once

#include "common/Encryption.h"
#include "libbase/Maybe.h"
#include "libio/Path.h"
#include "policy/TlsPolicyParameters.h"
#include "smtpin/Validation.h"

#include <list>

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {
class CertificateConfig;
class TlsPolicyConfig;
} // namespace policy
} // namespace config

namespace smtpin {

struct Policy {
    std::list<Validation::DomainPattern> recipients;
    std::list<Validation> validations;
    base::Maybe<io::Path> TrustedCertificate;
    base::Maybe<io::Path> TrustedCertificateDirectory;

    void evaluate(config::policy::TlsPolicyConfig& store) const;
    void evaluate(config::policy::CertificateConfig& store) const;
};

// Enforced is an encrypted session, verified one with a verified client
// certificate; none and optional demand nothing. The common name is the
// encryption's parameter.
sorvane::policy::TlsPolicyParameters toTlsPolicyParameters(const common::Encryption& encryption);

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix

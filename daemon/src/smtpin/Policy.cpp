/*
 * Enters one TLS policy into the configuration stores. Every recipient pattern is crossed with
 * every validation's senders and client networks for the TLS policy store, and with the trusted
 * file and directory for the certificate store. Each trusted path is checked on disk before
 * loading, so a missing one throws before the store sees it.
 */
#include "smtpin/Policy.h"

#include "config/policy/CertificateConfig.h"
#include "config/policy/TlsPolicyConfig.h"
#include "libio/IoException.h"
#include "libio/posix/DiskFilesystem.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace smtpin {

namespace {

// The path named by the setting; the loading fails when it is missing.
const io::Path& existing(const io::Path& path, const std::string& what)
{
    // The check runs on each recipient's pass, so a missing path throws at the first recipient;
    // with no recipients nothing is checked or loaded.
    if (!io::DiskFilesystem::instance().exists(path))
        throw io::IoException(what + " `" + path.toString() + "'", __FILE__, __LINE__);
    return path;
}

} // namespace

void Policy::evaluate(config::policy::TlsPolicyConfig& store) const
{
    for (const Validation::DomainPattern& recipient : recipients)
        for (const Validation& validation : validations) {
            // Computed once per validation and reused for all its senders and clients; a
            // validation with neither adds nothing.
            const sorvane::policy::TlsPolicyParameters parameters = toTlsPolicyParameters(validation.encryption);
            for (const Validation::DomainPattern& sender : validation.senders)
                store.addSender(parameters, sender.first, sender.second, recipient.first, recipient.second);
            for (const net::Netmask& client : validation.clients)
                store.addClient(parameters, client, recipient.first, recipient.second);
        }
}

void Policy::evaluate(config::policy::CertificateConfig& store) const
{
    for (const Validation::DomainPattern& recipient : recipients) {
        if (TrustedCertificate.isSet())
            store.loadFile(existing(TrustedCertificate.value(), "invalid path to certificate"), recipient.first,
                           recipient.second);
        if (TrustedCertificateDirectory.isSet())
            store.loadDirectory(existing(TrustedCertificateDirectory.value(), "invalid path to certificate directory"),
                                recipient.first, recipient.second);
    }
}

sorvane::policy::TlsPolicyParameters toTlsPolicyParameters(const common::Encryption& encryption)
{
    // Only enforced and verified demand anything; every other mode maps to none, still carrying
    // the parameter.
    switch (encryption.mode) {
    case common::ENCRYPTION_ENFORCED:
        return sorvane::policy::TlsPolicyParameters(sorvane::policy::TLS_POLICY_ENCRYPTED, encryption.parameter);
    case common::ENCRYPTION_VERIFIED:
        return sorvane::policy::TlsPolicyParameters(sorvane::policy::TLS_POLICY_VERIFIED, encryption.parameter);
    default:
        return sorvane::policy::TlsPolicyParameters(sorvane::policy::TLS_POLICY_NONE, encryption.parameter);
    }
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix

// The configuration's policy record: the eight stores that answer the
// policy queries from the configuration file, held by value and built empty.
// The configuration grammar fills them while the file is read; each
// generation copies the whole record (the trust stores are shared by the
// copies) and makes its queries from a Factory over its copy. Nothing fails
// here.
#pragma once

#include "config/policy/BatvPolicyConfig.h"
#include "config/policy/BlacklistConfig.h"
#include "config/policy/CertificateConfig.h"
#include "config/policy/FeatureConfig.h"
#include "config/policy/LocalDomainConfig.h"
#include "config/policy/MailActionConfig.h"
#include "config/policy/RecipientConfig.h"
#include "config/policy/TlsPolicyConfig.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

struct Config {
    BatvPolicyConfig batvPolicy;
    BlacklistConfig blacklist;
    FeatureConfig features;
    LocalDomainConfig localDomains;
    MailActionConfig mailActions;
    RecipientConfig recipients;
    TlsPolicyConfig tlsPolicy;
    CertificateConfig certificates;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix

// The key order of the answer caches: a request orders by its fields in
// wire order, the first differing one deciding, so two requests are one key
// exactly when every field is equal. Nothing is case-folded or normalised:
// what the asker sent is what is compared. Addresses, domains and mail
// addresses use their own orderings.
#pragma once

#include "velocitor/BatvPolicyRequest.h"
#include "velocitor/BlacklistRequest.h"
#include "velocitor/CertificateRequest.h"
#include "velocitor/FeatureRequest.h"
#include "velocitor/IpBlockRequest.h"
#include "velocitor/LocalDomainRequest.h"
#include "velocitor/MailActionRequest.h"
#include "velocitor/RecipientRequest.h"
#include "velocitor/TlsPolicyRequest.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct RequestOrder {
    bool operator()(const LocalDomainRequest& a, const LocalDomainRequest& b) const;
    bool operator()(const RecipientRequest& a, const RecipientRequest& b) const;
    bool operator()(const BlacklistRequest& a, const BlacklistRequest& b) const;
    bool operator()(const BatvPolicyRequest& a, const BatvPolicyRequest& b) const;
    bool operator()(const TlsPolicyRequest& a, const TlsPolicyRequest& b) const;
    bool operator()(const CertificateRequest& a, const CertificateRequest& b) const;
    bool operator()(const FeatureRequest& a, const FeatureRequest& b) const;
    bool operator()(const MailActionRequest& a, const MailActionRequest& b) const;
    bool operator()(const IpBlockRequest& a, const IpBlockRequest& b) const;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix

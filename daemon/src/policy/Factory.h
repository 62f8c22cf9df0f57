// The maker of one generation's policy queries: one create operation per
// query kind, each returning a new shared query object. Given nothing;
// produces query objects that live as long as somebody holds them. A factory
// that does not serve a kind fails that create operation with the assertion
// text "not implemented".
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "policy/BatvPolicyQuery.h"
#include "policy/BlacklistQuery.h"
#include "policy/CertificateQuery.h"
#include "policy/FeatureQuery.h"
#include "policy/IpBlockQuery.h"
#include "policy/LocalDomainQuery.h"
#include "policy/MailActionQuery.h"
#include "policy/RecipientQuery.h"
#include "policy/TlsPolicyQuery.h"

namespace tamrix {
namespace sorvane {
namespace policy {

class Factory : public base::Virtual {
public:
    ~Factory() override;

    virtual base::SharedPtr<BatvPolicyQuery> createBatvPolicyQuery() = 0;
    virtual base::SharedPtr<BlacklistQuery> createBlacklistQuery() = 0;
    virtual base::SharedPtr<FeatureQuery> createFeatureQuery() = 0;
    virtual base::SharedPtr<LocalDomainQuery> createLocalDomainQuery() = 0;
    virtual base::SharedPtr<MailActionQuery> createMailActionQuery() = 0;
    virtual base::SharedPtr<RecipientQuery> createRecipientQuery() = 0;
    virtual base::SharedPtr<TlsPolicyQuery> createTlsPolicyQuery() = 0;
    virtual base::SharedPtr<CertificateQuery> createCertificateQuery() = 0;
    virtual base::SharedPtr<IpBlockQuery> createIpBlockQuery() = 0;
};

} // namespace policy
} // namespace sorvane
} // namespace tamrix

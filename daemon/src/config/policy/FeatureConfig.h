// The configuration's policy features per recipient: a default feature set,
// and overrides for recipient addresses and domains that each switch only
// the features they name on or off. Given the defaults and the overrides
// while the configuration is read, and afterwards a recipient; produces the
// recipient's feature set (the defaults, then every matching override from
// the root down to the exact address, the most specific deciding last) and
// the set of every feature ever switched on. Overrides stored under one
// pattern are merged, the later one deciding the features both name. A flag
// outside the two domain flags is the assertion failure "invalid domain name
// pattern"; looking up never fails. Filled on one thread, then only read:
// any number of threads may look up.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/Bitmap.h"
#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"
#include "libnet/EmailAddressScope.h"
#include "libnet/ScopeFlags.h"
#include "policy/Feature.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class FeatureConfig {
public:
    using Features = base::BitFlags<sorvane::policy::Feature, 32>;
    using Override = base::Bitmap<sorvane::policy::Feature>;

    // Replaces the default set; its features join the set of all features.
    void setDefaultFeatures(const Features& features);
    const Features& getAllFeatures() const { return m_allFeatures; }

    // Merge an override into the one held for every recipient, for a domain
    // pattern, or for one address; the features it switches on join the set
    // of all features.
    void setFeatures(const Override& features);
    void setFeatures(const Override& features, const net::DomainName& domain,
                     base::BitFlags<net::DomainScopeFlags> flags);
    void setFeatures(const Override& features, const net::EmailAddress& address);

    Features getFeatures(const net::EmailAddress& recipient) const;

private:
    Features m_defaultFeatures;
    Features m_allFeatures;
    net::EmailAddressScope<Override> m_features;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix

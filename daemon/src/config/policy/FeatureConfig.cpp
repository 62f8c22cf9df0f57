/*
 * Computes a recipient's feature set from a default set and from per-domain and per-address
 * overrides, each naming the features it defines and their values. Storing merges overrides and
 * records switched-on features in the all-features set. getFeatures collects every matching
 * override and applies them from least to most specific.
 */
#include "config/policy/FeatureConfig.h"

#include "config/policy/ScopeLookup.h"

#include <vector>

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

void FeatureConfig::setDefaultFeatures(const Features& features)
{
    // The union only grows: features dropped by a later default stay in the all-features set.
    m_allFeatures |= features;
    m_defaultFeatures = features;
}

void FeatureConfig::setFeatures(const Override& features)
{
    setFeatures(features, net::ANY_DOMAIN, net::MATCH_BOTH);
}

void FeatureConfig::setFeatures(const Override& features, const net::DomainName& domain,
                                base::BitFlags<net::DomainScopeFlags> flags)
{
    m_allFeatures |= features.values();
    forEachPattern(m_features, domain, flags, [&](Override& held) { held.update(features); });
}

void FeatureConfig::setFeatures(const Override& features, const net::EmailAddress& address)
{
    m_allFeatures |= features.values();
    m_features.get(address).update(features);
}

FeatureConfig::Features FeatureConfig::getFeatures(const net::EmailAddress& recipient) const
{
    // Most specific first; applied from the least specific up.
    std::vector<const Override*> matches;
    auto search = m_features.search(recipient, net::MATCH_ALL);
    const Override* match = nullptr;
    while (search.next(match))
        matches.push_back(match);

    Features result = m_defaultFeatures;
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        const Features& mask = (*it)->defined();
        // Defined bits take the override's value and the other bits keep the result; for example,
        // result 011, mask 110 and values 100 give 001 | 100 = 101.
        result = (result & ~mask) | ((*it)->values() & mask);
    }
    return result;
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix

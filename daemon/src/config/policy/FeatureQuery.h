// The feature query answered by the configuration's feature settings.
// Given a recipient; forwards it to the store and returns its feature set.
// Nothing fails here.
#pragma once

#include "config/policy/FeatureConfig.h"
#include "config/policy/Query.h"
#include "policy/FeatureQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class FeatureQuery : public sorvane::policy::FeatureQuery, public Query {
public:
    explicit FeatureQuery(const FeatureConfig& store) : m_store(store) {}
    ~FeatureQuery() override;

    base::BitFlags<sorvane::policy::Feature, 32> getFeatures(const net::EmailAddress& recipient) override;

private:
    const FeatureConfig& m_store;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix

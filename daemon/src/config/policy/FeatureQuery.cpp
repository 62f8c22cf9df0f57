#include "config/policy/FeatureQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

FeatureQuery::~FeatureQuery() = default;

base::BitFlags<sorvane::policy::Feature, 32> FeatureQuery::getFeatures(const net::EmailAddress& recipient)
{
    return m_store.getFeatures(recipient);
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix

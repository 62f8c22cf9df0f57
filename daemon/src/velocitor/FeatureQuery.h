// The features the velocitor service gives a recipient, limited to the ones
// the generation acts on (the mask); a number outside 0 to 31 is
// debug::InvalidArgumentException "invalid feature".
// Blocks the asker (a fiber parks) until a worker has answered; a failure
// of the service or of the module's shutdown is an exception, never an
// answer. Immutable; any number of askers at once.
#pragma once

#include "policy/FeatureQuery.h"
#include "velocitor/Query.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

class FeatureQuery : public policy::FeatureQuery, public Query {
public:
    FeatureQuery(ThreadPool& pool, const policy::Features& mask) : Query(pool), m_mask(mask) {}

    // policy::FeatureQuery
    policy::Features getFeatures(const net::EmailAddress& recipient) override;

private:
    const policy::Features m_mask;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix

// The policy question which features apply to a recipient. Given the
// recipient's address; answers its feature set. Throws a debug::Exception
// when the answering service fails.
#pragma once

#include "libnet/EmailAddress.h"
#include "policy/Feature.h"
#include "policy/Query.h"

namespace tamrix {
namespace sorvane {
namespace policy {

class FeatureQuery : public virtual Query {
public:
    ~FeatureQuery() override;

    virtual base::BitFlags<Feature, 32> getFeatures(const net::EmailAddress& recipient) = 0;
};

} // namespace policy
} // namespace sorvane
} // namespace tamrix

/*
 * Asks for a recipient's features, turns each number in the answer into a bit and keeps only the
 * bits in the mask.
 */
#include "velocitor/FeatureQuery.h"

#include "libdebug/Exception.h"
#include "velocitor/ThreadPool.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

policy::Features FeatureQuery::getFeatures(const net::EmailAddress& recipient)
{
    FeatureRequestPacket request;
    request.recipient = recipient;
    FeatureResponsePacket response;
    pool().query(request, response);
    policy::Features features;
    for (const std::int32_t feature : response.features) {
        if (feature < 0 || feature > 31)
            throw debug::InvalidArgumentException("invalid feature", __FILE__, __LINE__);
        features.set(static_cast<policy::Feature>(feature));
    }
    // For the answer {1, 5} and a mask holding only bit 5, the result holds bit 5 alone; a
    // repeated number sets the same bit again.
    return features & m_mask;
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix

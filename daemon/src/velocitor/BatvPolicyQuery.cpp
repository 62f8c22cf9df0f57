/*
 * Answers the BATV policy question with one round trip through the query's thread pool. A request
 * packet is filled from the three arguments, and the policy number is read back from the response.
 */
#include "velocitor/BatvPolicyQuery.h"

#include "velocitor/ThreadPool.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

policy::BatvPolicy BatvPolicyQuery::getBatvPolicy(const net::IpAddress& client, const net::EmailAddress& sender,
                                                  const net::EmailAddress& recipient)
{
    BatvPolicyRequestPacket request;
    request.client = client;
    request.sender = sender;
    request.recipient = recipient;
    BatvPolicyResponsePacket response;
    pool().query(request, response);
    // The number is cast without a range check, so whatever the service sends comes back as a
    // BatvPolicy.
    return static_cast<policy::BatvPolicy>(response.policy);
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix

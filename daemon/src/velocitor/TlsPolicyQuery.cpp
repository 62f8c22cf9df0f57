/*
 * Turns a client, sender and recipient into a TLS requirement: it posts a TlsPolicyRequestPacket
 * through the thread pool and converts the answer's raw mode into policy::TlsRequirement.
 */
#include "velocitor/TlsPolicyQuery.h"

#include "libdebug/Exception.h"
#include "velocitor/ThreadPool.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

policy::TlsPolicyParameters TlsPolicyQuery::getTlsPolicy(const net::IpAddress& client,
                                                         const net::EmailAddress& sender,
                                                         const net::EmailAddress& recipient)
{
    TlsPolicyRequestPacket request;
    request.client = client;
    request.sender = sender;
    request.recipient = recipient;
    TlsPolicyResponsePacket response;
    // Blocks until a worker has answered; a failure arrives here as an exception, before the mode
    // is looked at.
    pool().query(request, response);
    // The range check comes before the cast, so a mode the reader accepts as it stands, such as 7,
    // never becomes a TlsRequirement.
    if (response.mode < policy::TLS_POLICY_NONE || response.mode > policy::TLS_POLICY_VERIFIED)
        throw debug::InvalidArgumentException("invalid TLS policy", __FILE__, __LINE__);
    // The parameters take commonName before certificateName, the reverse of their wire numbers.
    return policy::TlsPolicyParameters(static_cast<policy::TlsRequirement>(response.mode), response.commonName,
                                       response.certificateName);
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix

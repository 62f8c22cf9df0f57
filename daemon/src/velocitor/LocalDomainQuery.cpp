/*
 * Asks whether a domain is local by putting it into a request packet and blocking on the worker
 * pool's query. It then returns the answer's flag, which stays false when the answer leaves it
 * out.
 */
#include "velocitor/LocalDomainQuery.h"

#include "velocitor/ThreadPool.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

bool LocalDomainQuery::isLocalDomain(const net::DomainName& domain)
{
    LocalDomainRequestPacket request;
    request.domain = domain;
    LocalDomainResponsePacket response;
    pool().query(request, response);
    return response.local;
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix

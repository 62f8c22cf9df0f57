/*
 * Asks the velocitor pool whether a client, sender and recipient are blacklisted. The answer's
 * listing code is turned into a bool, plus a reason when listed.
 */
#include "velocitor/BlacklistQuery.h"

#include "libdebug/Exception.h"
#include "velocitor/ThreadPool.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

bool BlacklistQuery::isBlacklisted(const net::IpAddress& client, const net::EmailAddress& sender,
                                   const net::EmailAddress& recipient, policy::BlacklistReason& reason)
{
    BlacklistRequestPacket request;
    request.client = client;
    request.sender = sender;
    request.recipient = recipient;
    BlacklistResponsePacket response;
    pool().query(request, response);
    // Code 0 returns false and leaves reason untouched. 1 sets BLACKLIST_IP and 2 sets
    // BLACKLIST_MAILFROM. Any other code, such as 3, throws before reason is set.
    switch (response.listing) {
    case 0:
        return false;
    case 1:
        reason = policy::BLACKLIST_IP;
        return true;
    case 2:
        reason = policy::BLACKLIST_MAILFROM;
        return true;
    default:
        throw debug::Exception("invalid blacklist reason", __FILE__, __LINE__);
    }
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix

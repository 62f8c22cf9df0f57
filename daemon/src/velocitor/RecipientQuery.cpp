/*
 * Asks whether a recipient is valid by filling a request packet and blocking on the worker pool's
 * query. It returns the answer's flag, which stays false when the answer leaves it out.
 */
#include "velocitor/RecipientQuery.h"

#include "velocitor/ThreadPool.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

bool RecipientQuery::isValidRecipient(const net::EmailAddress& recipient)
{
    RecipientRequestPacket request;
    request.recipient = recipient;
    RecipientResponsePacket response;
    pool().query(request, response);
    return response.valid;
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix

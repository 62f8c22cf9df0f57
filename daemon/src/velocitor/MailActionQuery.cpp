/*
 * Asks for one recipient's mail actions. It copies client, sender and recipient into a request
 * packet and converts the mail type and processing stage to their wire forms. It then blocks on
 * the worker pool's query and converts the returned list of actions back.
 */
#include "velocitor/MailActionQuery.h"

#include "velocitor/Conversions.h"
#include "velocitor/ThreadPool.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

std::vector<policy::MailAction> MailActionQuery::getMailActions(const net::IpAddress& client,
                                                                const net::EmailAddress& sender,
                                                                const net::EmailAddress& recipient,
                                                                const base::MailType& type,
                                                                const ProcessingStage& stage)
{
    MailActionRequestPacket request;
    request.client = client;
    request.sender = sender;
    request.recipient = recipient;
    request.mailType = toMailType(type);
    // Only STAGE_AFTER_FREEZING becomes 1. Every other stage is sent as 0, which the writer leaves
    // out as the default.
    request.afterFreezing = stage == STAGE_AFTER_FREEZING ? 1 : 0;
    MailActionResponsePacket response;
    pool().query(request, response);
    // An answer without member 0 keeps actions empty, so the result is then an empty list.
    return toMailActions(response.actions);
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix

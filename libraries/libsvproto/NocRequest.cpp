/*
 * Registers the noc request's members by tag after the common request part. The registry keeps
 * them in a map, so they are iterated in ascending tag order whatever the order of these calls.
 */
#include "libsvproto/NocRequest.h"

namespace tamrix {
namespace svproto {

NocRequest::NocRequest() = default;

NocRequest::~NocRequest() = default;

void NocRequest::enregisterAll()
{
    // Passes REQUEST_NOC to the common request part before any member of this class is added.
    Request::enregisterAll(REQUEST_NOC);
    // No limit is given to any member here, so each keeps its own default.
    enregister(400, recipientLocalpart);
    enregister(401, recipientDomain);
    enregister(402, mailType);
    enregister(509, requestId);
    enregister(536, carried536);
    enregister(537, nestedIds);
    enregister(541, clientIp);
    enregister(542, virusName);
    enregister(544, simcodeId);
    enregister(556, mailId);
    enregister(700, displayFlags);
    enregister(708, testResults);
    enregister(709, statisticsFlag);
    enregister(710, mailSize);
    enregister(712, resultCode);
    enregister(713, resultText);
    enregister(714, freezingReason);
    enregister(715, freezingText);
    enregister(716, sender);
    enregister(801, recipientCount);
    enregister(1007, carried1007);
}

} // namespace svproto
} // namespace tamrix

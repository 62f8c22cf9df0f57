/*
 * Registers the mail-action request's fields after the common request fields with type
 * REQUEST_ACTION. Only the recipient's parts carry bounds here, 128 and 255 bytes; the sender's
 * parts and the client address have none.
 */
#include "libsvproto/MailActionRequest.h"

namespace tamrix {
namespace svproto {

MailActionRequest::MailActionRequest() = default;

MailActionRequest::~MailActionRequest() = default;

void MailActionRequest::enregisterAll()
{
    Request::enregisterAll(REQUEST_ACTION);
    enregister(400, recipientLocalpart, 128);
    enregister(401, recipientDomain, 255);
    enregister(402, mailType);
    enregister(507, senderLocalpart);
    enregister(508, senderDomain);
    enregister(541, clientIp);
}

} // namespace svproto
} // namespace tamrix

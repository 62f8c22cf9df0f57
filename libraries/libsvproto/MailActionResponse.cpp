/*
 * Registers the carried text, bounded at 32 bytes, and the list of actions, whose bound of 255
 * counts elements rather than bytes.
 */
#include "libsvproto/MailActionResponse.h"

namespace tamrix {
namespace svproto {

MailActionResponse::MailActionResponse() = default;

MailActionResponse::~MailActionResponse() = default;

void MailActionResponse::enregisterAll()
{
    Response::enregisterAll(RESPONSE_ACTION);
    enregister(403, carried403, 32);
    enregister(406, actions, 255);
}

} // namespace svproto
} // namespace tamrix

/*
 * Registers the action's kind and its parameter text, which is bounded at 255 bytes.
 */
#include "libsvproto/MailAction.h"

namespace tamrix {
namespace svproto {

MailAction::MailAction() = default;

MailAction::~MailAction() = default;

void MailAction::enregisterAll()
{
    enregister(404, type);
    enregister(405, argument, 255);
}

} // namespace svproto
} // namespace tamrix

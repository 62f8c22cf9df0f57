/*
 * Registers the rule's classification under 402 and its condition list under 513, with no explicit
 * cap.
 */
#include "libsvproto/SenderRule.h"

namespace tamrix {
namespace svproto {

SenderRule::SenderRule() = default;

SenderRule::~SenderRule() = default;

void SenderRule::enregisterAll()
{
    enregister(402, mailType);
    enregister(513, conditions);
}

} // namespace svproto
} // namespace tamrix

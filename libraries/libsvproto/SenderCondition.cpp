/*
 * Registers the test kind under 511 and its text under 512, with the text capped at 255 bytes.
 */
#include "libsvproto/SenderCondition.h"

namespace tamrix {
namespace svproto {

SenderCondition::SenderCondition() = default;

SenderCondition::~SenderCondition() = default;

void SenderCondition::enregisterAll()
{
    enregister(511, type);
    enregister(512, parameter, 255);
}

} // namespace svproto
} // namespace tamrix

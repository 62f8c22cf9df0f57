/*
 * Constructors only zero the numeric members; the others start as their types' own defaults.
 */
#include "libguardline/SessionTicket.h"

namespace tamrix {
namespace guardline {

SessionTicket::SessionTicket() : sequence(0), load(0)
{
}

SessionTicket::~SessionTicket() = default;

GuardlineSessionTicket::GuardlineSessionTicket() : sessionId(0)
{
}

GuardlineSessionTicket::~GuardlineSessionTicket() = default;

} // namespace guardline
} // namespace tamrix

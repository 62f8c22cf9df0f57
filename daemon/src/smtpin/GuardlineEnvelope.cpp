/*
 * Builds a guardline envelope at one of three stages, each fixed by which constructor fills which
 * fields, and maps a stage to the SMTP command named in error records.
 */
#include "smtpin/GuardlineEnvelope.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

std::string toSmtpCommand(GuardlineStage stage)
{
    switch (stage) {
    case GUARDLINE_STAGE_CONNECT:
        return "";
    case GUARDLINE_STAGE_MAILFROM:
        return "MAIL";
    case GUARDLINE_STAGE_RCPTTO:
        return "RCPT";
    }
    // Reached only for a value outside the enumeration, such as a stage cast from a bad integer.
    debug::fail(__FILE__, __LINE__, "invalid guardline stage");
}

// At connect the sender and recipient stay default-constructed.
GuardlineEnvelope::GuardlineEnvelope(const net::IpAddress& client) : stage(GUARDLINE_STAGE_CONNECT), client(client) {}

GuardlineEnvelope::GuardlineEnvelope(const net::IpAddress& client, const net::EmailAddress& sender)
    : stage(GUARDLINE_STAGE_MAILFROM), client(client), sender(sender)
{
}

GuardlineEnvelope::GuardlineEnvelope(const net::IpAddress& client, const net::EmailAddress& sender,
                                     const net::EmailAddress& recipient)
    : stage(GUARDLINE_STAGE_RCPTTO), client(client), sender(sender), recipient(recipient)
{
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix

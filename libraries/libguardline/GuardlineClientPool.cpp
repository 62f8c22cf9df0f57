#include "libguardline/GuardlineClientPool.h"

#include "libguardline/GuardlineCommon.h"
#include "libguardline/Response.h"

namespace tamrix {
namespace guardline {

VerdictType toVerdictType(std::uint32_t replyCode)
{
    switch (replyCode) {
    case 0:
        return VERDICT_OK;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 60:
        return VERDICT_THROTTLED;
    case 20:
    case 21:
        return VERDICT_INVALID;
    case 30:
        return VERDICT_HIGHLOAD;
    case 31:
    case 32:
        return VERDICT_GREYLISTED;
    case 40:
    case 41:
        return VERDICT_BLACKLISTED;
    case 50:
        return VERDICT_OTHER;
    default:
        return VERDICT_ERROR;
    }
}

GuardlineResult::GuardlineResult() : type(VERDICT_OK), delay(0.0)
{
}

void GuardlineResult::set(const Response& response)
{
    setVerdict(response);
    const double seconds = response.delay.seconds();
    delay = base::Timeout(seconds > 0.0 ? seconds : 0.0);
}

void GuardlineResult::setVerdict(const Response& response)
{
    type = toVerdictType(static_cast<std::uint32_t>(response.code));
    text = toReplyText(response.text);
}

} // namespace guardline
} // namespace tamrix

// The verdict of one admission step of the guardline client: the verdict
// types, the table that turns a server's reply code into one (0 to 60 by
// the table, every other code VERDICT_ERROR) and GuardlineResult, which the
// caller turns into its SMTP reply. Given a response; produces its type,
// its text cleaned for a reply line (control bytes blanked, at most 256
// octets) and its delay (never negative). Nothing fails.
#pragma once

#include "libbase/Timeout.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace guardline {

class Response;

enum VerdictType : std::uint32_t {
    VERDICT_OK = 0,
    VERDICT_THROTTLED = 1,
    VERDICT_BLACKLISTED = 2,
    VERDICT_INVALID = 3,
    VERDICT_HIGHLOAD = 4,
    VERDICT_GREYLISTED = 5,
    // The verdict of reply code 50.
    VERDICT_OTHER = 6,
    // A reply code the client does not know.
    VERDICT_ERROR = 7
};

VerdictType toVerdictType(std::uint32_t replyCode);

class GuardlineResult {
public:
    GuardlineResult();

    // Type, text and delay from the response.
    void set(const Response& response);
    // Type and text only; the delay stays.
    void setVerdict(const Response& response);

    VerdictType type;
    // The server's text, cleaned by toReplyText.
    std::string text;
    // Seconds the caller should wait.
    base::Timeout delay;
};

} // namespace guardline
} // namespace tamrix

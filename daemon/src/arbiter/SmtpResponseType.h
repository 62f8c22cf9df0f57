// The class of the reply that decided a recipient's outcome: the reply code
// divided by 100, minus 1, as smtp::SmtpResponse::type gives it, and its
// name in the report log.
#pragma once

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace arbiter {

// Scoped, because REJECT is also a status.
enum class SmtpResponseType : std::int32_t {
    PRELIMINARY = 0,  // 1xx
    OK = 1,           // 2xx: the recipient is done
    INTERMEDIATE = 2, // 3xx: counts as a temporary failure
    TEMPFAIL = 3,     // 4xx
    REJECT = 4,       // 5xx
};

// "preliminary", "ok", "intermediate", "tempfail", "reject"; "unknown" for
// any other value.
const char* toString(SmtpResponseType type);

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix

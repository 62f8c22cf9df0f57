/*
 * Gives each reply class its lowercase name for the report log.
 */
#include "arbiter/SmtpResponseType.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

const char* toString(SmtpResponseType type)
{
    switch (type) {
    case SmtpResponseType::PRELIMINARY:
        return "preliminary";
    case SmtpResponseType::OK:
        return "ok";
    case SmtpResponseType::INTERMEDIATE:
        return "intermediate";
    case SmtpResponseType::TEMPFAIL:
        return "tempfail";
    case SmtpResponseType::REJECT:
        return "reject";
    }
    // Reached only for a value outside the five enumerators, such as a cast from an unexpected
    // reply type.
    return "unknown";
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix

/*
 * Defines the default Received pattern and a constructor that starts with the switch off, no check
 * bit, a limit of 0 and a default-built network scope.
 */
#include "libsdkpp/NofilterConfig.h"

namespace tamrix {
namespace sdkpp {

// Every alternative includes the square brackets, so only bracketed address literals can match.
const char* const NofilterConfig::DEFAULT_RECEIVED_HEADER_REGEX =
    "\\[10(\\.[0-9]{1,3}){3}\\]|\\[127(\\.[0-9]{1,3}){3}\\]|\\[172\\.16(\\.[0-9]{1,3}){2}\\]|"
    "\\[169\\.254(\\.[0-9]{1,3}){2}\\]|\\[192\\.168(\\.[0-9]{1,3}){2}\\]";

NofilterConfig::NofilterConfig()
    : enabled(false), checks(0), maxReceivedHeaders(0), receivedHeaderRegex(DEFAULT_RECEIVED_HEADER_REGEX)
{
}

} // namespace sdkpp
} // namespace tamrix

/*
 * Orders ErrorInfo by sequence number, then by message, and counts two records equal only when
 * both fields match, so the two operators agree.
 */
#include "libserialize/ErrorInfo.h"

namespace tamrix {
namespace serialize {

bool operator<(const ErrorInfo& a, const ErrorInfo& b)
{
    if (a.sequence != b.sequence)
        return a.sequence < b.sequence;
    return a.message < b.message;
}

bool operator==(const ErrorInfo& a, const ErrorInfo& b)
{
    return a.sequence == b.sequence && a.message == b.message;
}

} // namespace serialize
} // namespace tamrix

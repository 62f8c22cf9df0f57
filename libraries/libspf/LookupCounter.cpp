#include "libspf/LookupCounter.h"

#include "libspf/Exceptions.h"

namespace tamrix {
namespace spf {

LookupCounter::LookupCounter(std::uint32_t limit) : m_limit(limit), m_count(0)
{
}

std::uint32_t LookupCounter::inc()
{
    // Stays put at the largest value, so that the count never wraps to an
    // allowed one.
    if (m_count != UINT32_MAX)
        ++m_count;
    if (m_count > m_limit)
        throw PermanentError("too many terms which do a DNS lookup", __FILE__, __LINE__);
    return m_count;
}

} // namespace spf
} // namespace tamrix

// The count of the terms that cause DNS lookups in one SPF evaluation
// (include, a, mx, ptr, exists and a redirect that is followed), shared by
// the evaluation of every nested record. Given the highest count allowed;
// inc() counts one more and throws PermanentError "too many terms which do
// a DNS lookup" once the count passes the limit (and on every later call).
// Never reset; belongs to one evaluation on one thread.
#pragma once

#include <cstdint>

namespace tamrix {
namespace spf {

class LookupCounter {
public:
    // RFC 4408's limit of DNS-querying terms per evaluation.
    static constexpr std::uint32_t DEFAULT_LIMIT = 10;

    explicit LookupCounter(std::uint32_t limit);

    // The new count.
    std::uint32_t inc();

    std::uint32_t limit() const { return m_limit; }
    std::uint32_t count() const { return m_count; }

private:
    std::uint32_t m_limit;
    std::uint32_t m_count;
};

} // namespace spf
} // namespace tamrix

// The link patterns that the classification database hands out, with their
// revision (0: nothing downloaded). Filled by update answers of a higher
// revision only, saved to and restored from the engine's cache file: the
// revision as a protocol unsigned 32-bit value, then the pattern list in the
// protocol's sequence encoding (size L, count N, N records). Reading is
// bounded by the list's size header and a count of at most
// MAX_PATTERNS; it fails with io::ParseFailed ("Wrong size header for
// this type", "Too many elements", "Premature EOF") or
// svproto::OverflowException ("Size limit exceeded"), keeping what was read
// before. No locking: the updater and the dynamic-data holder serialise
// access.
#pragma once

#include "libsdkbase/Store.h"
#include "libsvproto/LinkPattern.h"

#include <cstdint>
#include <list>

namespace tamrix {
namespace links {

class LinkStore : public sdkbase::Store {
public:
    using Patterns = std::list<svproto::LinkPattern>;
    using const_iterator = Patterns::const_iterator;

    // The most patterns a cache file may list.
    static constexpr std::uint32_t MAX_PATTERNS = 100000;

    LinkStore();
    ~LinkStore() override;

    // sdkbase::Store
    void load(io::InputStream& stream) override;
    void store(io::OutputStream& stream) const override;
    // Takes the answer's patterns (possibly none) when its link revision is
    // greater than the one held.
    bool update(const svproto::UpdateResponse& response) override;
    std::uint32_t revision() const override { return m_revision; }
    // No pattern, whatever the revision.
    bool empty() const override { return m_patterns.empty(); }
    void clear() override;

    std::size_t size() const { return m_patterns.size(); }
    const_iterator begin() const { return m_patterns.begin(); }
    const_iterator end() const { return m_patterns.end(); }

private:
    std::uint32_t m_revision;
    Patterns m_patterns;
};

} // namespace links
} // namespace tamrix

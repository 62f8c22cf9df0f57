// The QRL rules as the classification database sent them, with the QRL
// revision they belong to (0: nothing received). Update answers of a
// greater revision (any answer while at 0) add, replace and remove rules by
// number, or replace them all. Saved to and restored from the engine's
// cache file: the revision as a protocol unsigned 32-bit value, then the
// rules in the protocol's sequence encoding in ascending number. Reading is
// bounded by the sequence's size header and a count of at most MAX_RULES;
// it fails with io::ParseFailed ("Wrong size header for this type", "Too
// many elements", "Premature EOF") or svproto::OverflowException ("Size
// limit exceeded"). The records are not validated here: the rule factory
// leaves out the ones it cannot build. No locking: the updater and the
// dynamic-data holder serialise access.
#pragma once

#include "libsdkbase/Store.h"
#include "libsvproto/QrlRule.h"

#include <cstdint>
#include <set>

namespace tamrix {
namespace qrl {

// Orders rule records by number.
struct QrlRuleCmp {
    bool operator()(const svproto::QrlRule& a, const svproto::QrlRule& b) const { return a.id < b.id; }
};

class QrlStore : public sdkbase::Store {
public:
    using Rules = std::set<svproto::QrlRule, QrlRuleCmp>;
    using const_iterator = Rules::const_iterator;

    // The most rules a cache file may list.
    static constexpr std::uint32_t MAX_RULES = 100000;

    QrlStore();
    ~QrlStore() override;

    // sdkbase::Store
    void load(io::InputStream& stream) override;
    void store(io::OutputStream& stream) const override;
    bool update(const svproto::UpdateResponse& response) override;
    std::uint32_t revision() const override { return m_revision; }
    bool empty() const override { return m_rules.empty(); }
    void clear() override;

    std::size_t size() const { return m_rules.size(); }
    const_iterator begin() const { return m_rules.begin(); }
    const_iterator end() const { return m_rules.end(); }

private:
    std::uint32_t m_revision;
    Rules m_rules;
};

} // namespace qrl
} // namespace tamrix

// One live QRL rule: its number and the conditions that must all hold.
// Immutable once built, and shared by every scan that evaluates it.
#pragma once

#include "libbase/SharedPtr.h"
#include "libconverter/ConverterResult.h"
#include "libqrl/Condition.h"

#include <cstdint>
#include <list>

namespace tamrix {
namespace qrl {

class Rule {
public:
    using Conditions = std::list<base::SharedPtr<Condition>>;

    explicit Rule(std::uint32_t id);

    std::uint32_t id() const { return m_id; }
    const Conditions& conditions() const { return m_conditions; }
    void add(const base::SharedPtr<Condition>& condition);

    // Stops at the first false condition; a rule without conditions holds.
    // A condition's exception passes through.
    bool compute(const converter::ResultTree& tree) const;
    // Every condition writes its line, whatever the earlier ones answered.
    bool tryIt(const converter::ResultTree& tree, io::OutputStream& stream) const;

private:
    const std::uint32_t m_id;
    Conditions m_conditions;
};

} // namespace qrl
} // namespace tamrix

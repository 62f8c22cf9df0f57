// Turns downloaded QRL rule records into live rules. The records come from
// the classification database and from the cache file, so every record is
// checked: an unknown condition or parameter type, a parameter given twice
// or missing, a variable code of the wrong kind, a number or a pattern
// that does not parse makes the whole rule invalid. A store's invalid rules
// are left out of its rule set, silently; the others still work. No state.
#pragma once

#include "libbase/SharedPtr.h"

namespace tamrix {
namespace svproto {
class QrlRule;
} // namespace svproto

namespace qrl {

class QrlStore;
class Rule;
class RuleSet;

class RuleFactory {
public:
    // Throws InvalidQrlRule.
    static base::SharedPtr<Rule> create(const svproto::QrlRule& record);
    // Carries the store's revision; fails only for memory.
    static base::SharedPtr<RuleSet> create(const QrlStore& store);
};

} // namespace qrl
} // namespace tamrix

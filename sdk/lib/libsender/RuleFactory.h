// Builds sender rules from the records of a database answer. A condition
// record is of type 0 (the field exists: the name is the parameter up to
// its first colon), 1 (some field equals the value), 2 (some field matches
// the pattern, compiled case-insensitive) or 3 (passed over); for types 1
// and 2 the parameter is split at its first colon into name and value or
// pattern, nothing trimmed. Any other type, a missing colon, a pattern that
// does not compile or a mail type the protocol does not know make the
// record invalid: the single-record form throws InvalidSenderRule, the list
// form drops that record alone, silently.
#pragma once

#include "libbase/SharedPtr.h"
#include "libsender/Rule.h"
#include "libsender/RuleSet.h"

#include <list>

namespace tamrix {
namespace svproto {
class SenderRule;
} // namespace svproto

namespace sender {

class RuleFactory {
public:
    static base::SharedPtr<Rule> create(const svproto::SenderRule& record);
    static base::SharedPtr<RuleSet> create(const std::list<svproto::SenderRule>& records);
};

} // namespace sender
} // namespace tamrix

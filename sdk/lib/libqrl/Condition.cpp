/*
 * Gives conditions an out-of-line destructor and a default trace that only reports tryIt's
 * verdict.
 */
#include "libqrl/Condition.h"

#include "libio/StringStream.h"

namespace tamrix {
namespace qrl {

Condition::~Condition() = default;

bool Condition::trace(const converter::ResultTree& tree, ConditionTrace&) const
{
    io::StringStream scratch;
    return tryIt(tree, scratch.stream());
}

} // namespace qrl
} // namespace tamrix

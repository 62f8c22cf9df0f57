/*
 * Builds a kind's name from its source name by replacing every "_" with "." without a count limit
 * and then lower-casing; the default kind keeps the empty name.
 */
#include "libstructure/tree/NodeType.h"

#include "libbase/StringTools.h"

#include <cstdint>
#include <limits>

namespace tamrix {
namespace structure {

const NodeType DEFAULT_NODE_TYPE;

NodeType::NodeType() = default;

NodeType::NodeType(const std::string& sourceName)
    : m_name(base::lowercase(
          base::replace(sourceName, "_", ".", std::numeric_limits<std::uint64_t>::max()).second))
{
}

} // namespace structure
} // namespace tamrix

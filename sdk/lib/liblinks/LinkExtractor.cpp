/*
 * Stores the extractor's link type and reads its per-search limit once from the tuning variables,
 * converting it to an unsigned 32-bit count.
 */
#include "liblinks/LinkExtractor.h"

#include "libsdkbase/DynamicVariables.h"

namespace tamrix {
namespace links {

LinkExtractor::LinkExtractor(svproto::UriType type, const sdkbase::DynamicVariableContainer& variables)
    : m_type(type), m_limit(static_cast<std::uint32_t>(variables.get(sdkbase::DYNAMIC_MAX_LINKS_PER_EXTRACTOR)))
{
}

LinkExtractor::~LinkExtractor() = default;

} // namespace links
} // namespace tamrix

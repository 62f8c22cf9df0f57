/*
 * Keeps the inherited selection and matching, and changes only the content, which comes from
 * converter::extractHtml, and the description.
 */
#include "libqrl/EntityTextRegexMatch.h"

#include "libconverter/ResultQueries.h"

namespace tamrix {
namespace qrl {

EntityTextRegexMatch::EntityTextRegexMatch(const base::Regex& regex, std::int32_t entity, std::uint64_t maxSize)
    : EntityRegexMatch(regex, entity, maxSize)
{
}

EntityTextRegexMatch::~EntityTextRegexMatch() = default;

std::string EntityTextRegexMatch::meaning() const
{
    // The selector is left out of this description, unlike the base class's.
    return "entity text regex '" + regex().pattern() + "'";
}

void EntityTextRegexMatch::extractContent(converter::DeviceBuffer& buffer, const converter::ResultNode& node) const
{
    converter::extractHtml(buffer, node);
}

} // namespace qrl
} // namespace tamrix

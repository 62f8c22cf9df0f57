/*
 * Matches a result node by converter kind, then by any one of a set of case-insensitive file-name
 * suffixes.
 */
#include "libconverter/IsAttachmentOneOf.h"

#include "libbase/StringTools.h"
#include "libmime/Entity.h"

namespace tamrix {
namespace converter {

bool IsAttachmentOneOf::operator()(const ResultNode& node) const
{
    const ConverterResult& result = *node.value();
    if (result.converterType() != m_kind)
        return false;
    const std::string name = result.entity().filename();
    // A nameless part fails before any suffix is tried.
    if (name.empty())
        return false;
    // The first matching suffix in set order ends the search; an empty set matches nothing.
    for (const std::string& suffix : m_suffixes)
        if (base::endsWithNoCase(name, suffix))
            return true;
    return false;
}

} // namespace converter
} // namespace tamrix

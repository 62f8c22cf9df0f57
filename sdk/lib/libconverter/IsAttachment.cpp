/*
 * Matches a result node first by converter kind, then by a case-insensitive suffix of its entity's
 * file name.
 */
#include "libconverter/IsAttachment.h"

#include "libbase/StringTools.h"
#include "libmime/Entity.h"

namespace tamrix {
namespace converter {

bool IsAttachment::operator()(const ResultNode& node) const
{
    const ConverterResult& result = *node.value();
    if (result.converterType() != m_kind)
        return false;
    const std::string name = result.entity().filename();
    // A part with no file name never matches, whatever the suffix.
    return !name.empty() && base::endsWithNoCase(name, m_suffix);
}

} // namespace converter
} // namespace tamrix

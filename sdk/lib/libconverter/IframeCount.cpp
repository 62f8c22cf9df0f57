/*
 * Records the MIME id of each result node from another converter type whose DANGEROUS_IFRAME is
 * above 0.
 */
#include "libconverter/IframeCount.h"

namespace tamrix {
namespace converter {

int IframeCount::operator()(const ResultNode& node)
{
    const ConverterResult& result = *node.value();
    if (result.converterType() != m_kind && result.qrlVariables().has(sdkbase::DANGEROUS_IFRAME) &&
        result.qrlVariables().get(sdkbase::DANGEROUS_IFRAME) > 0)
        m_mimeIds.push_back(result.mimeId());
    // Always continues, so every node of the walk is checked.
    return sdkbase::VISIT_CONTINUE;
}

} // namespace converter
} // namespace tamrix

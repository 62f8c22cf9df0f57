/*
 * Unions the links of every visited node, keeping those whose text contains the filter substring.
 */
#include "libconverter/LinkAggregator.h"

namespace tamrix {
namespace converter {

int LinkAggregator::operator()(const ResultNode& node)
{
    for (const svproto::Uri& link : node.value()->links())
        if (m_filter.empty() || link.text.find(m_filter) != std::string::npos)
            m_links.insert(link);
    return sdkbase::VISIT_CONTINUE;
}

} // namespace converter
} // namespace tamrix

/*
 * Tests only leaf nodes. An explicit REPORTED_SIZE decides when one is present; otherwise a match
 * needs any buffer larger than the limit.
 */
#include "libconverter/HasLeafReportedSizeGreaterThan.h"

#include "libconverter/IoBuffer.h"

namespace tamrix {
namespace converter {

bool HasLeafReportedSizeGreaterThan::operator()(const ResultNode& node) const
{
    if (!node.children().empty())
        return false;
    const ConverterResult& result = *node.value();
    // A node that has REPORTED_SIZE is judged by that value alone, even when one of its buffers is
    // larger than the limit.
    if (result.qrlVariables().has(sdkbase::REPORTED_SIZE))
        return static_cast<std::int32_t>(result.qrlVariables().get(sdkbase::REPORTED_SIZE)) >
               static_cast<std::int32_t>(m_limit);
    for (const auto& buffer : result.ioBuffers())
        if (buffer->bufferSize() > m_limit)
            return true;
    return false;
}

} // namespace converter
} // namespace tamrix

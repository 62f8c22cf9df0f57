/*
 * Collects every non-multipart MIME part node the walk meets, leaving out the start node itself.
 */
#include "libconverter/ReportedAttachmentsCollector.h"

#include "libbase/StringTools.h"
#include "libconverter/ResultQueries.h"

namespace tamrix {
namespace converter {

int ReportedAttachmentsCollector::operator()(const ResultNode& node)
{
    if (&node != m_start && node.value()->converterType() == CONVERTER_MIME &&
        !base::startsWithNoCase(getContentType(*node.value()), "multipart/"))
        m_nodes.push_back(&node);
    // Always continues, so parts nested inside collected parts are collected too.
    return sdkbase::VISIT_CONTINUE;
}

} // namespace converter
} // namespace tamrix

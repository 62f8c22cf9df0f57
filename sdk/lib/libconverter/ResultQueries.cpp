/*
 * Helpers reading converter results: content types, copies of a buffer's device into a
 * DeviceBuffer, a part's text as the rules see it, and the first non-extended simcode of a
 * subtree.
 */
#include "libconverter/ResultQueries.h"

#include "libconverter/DeviceBuffer.h"
#include "libconverter/HasConverter.h"
#include "libconverter/IoBuffer.h"
#include "libdebug/Assert.h"
#include "libio/Device.h"
#include "libmime/Entity.h"

namespace tamrix {
namespace converter {

std::string getContentType(const ConverterResult& result)
{
    if (result.ioBuffers().empty())
        return std::string();
    return result.ioBuffers().front()->contentType();
}

std::string getEntityContentType(const ConverterResult& result)
{
    return result.entity().contentType();
}

std::uint64_t copyToBuffer(DeviceBuffer& deviceBuffer, const IoBuffer& ioBuffer)
{
    // Held in a local so the device lives through the read.
    const base::SharedPtr<io::Device> device = ioBuffer.device();
    return deviceBuffer.read(*device);
}

std::uint64_t copyToBuffer(DeviceBuffer& deviceBuffer, const ConverterResult& result)
{
    if (result.ioBuffers().empty())
        return 0;
    return copyToBuffer(deviceBuffer, *result.ioBuffers().front());
}

std::uint64_t extractHtml(DeviceBuffer& deviceBuffer, const ResultNode& node)
{
    const ConverterResult* p = node.value();
    TAMRIX_ASSERT(p != 0);
    // Only the part's own first-buffer type is tested; its HTML converter node is then found by
    // searching the part's subtree.
    if (getContentType(*p) == "text/html") {
        const ResultNode* html = sdkbase::for_each(
            node, sdkbase::find_if_op<ConverterResult*, HasConverter>(HasConverter(CONVERTER_HTML)));
        if (html) {
            p = html->value();
            TAMRIX_ASSERT(p != 0);
            for (const auto& buffer : p->ioBuffers())
                if (buffer->contentType() == "text/plain")
                    return copyToBuffer(deviceBuffer, *buffer);
        }
    }
    // Reached for non-HTML parts, for HTML with no converter node, and for a converter node with
    // no text/plain buffer, whose own first buffer is then copied.
    return copyToBuffer(deviceBuffer, *p);
}

bool findFirstNonExtSimcode(const ResultNode& node, sdkbase::Fingerprint& code, std::uint64_t& size)
{
    bool found = false;
    sdkbase::for_each(node, [&](const ResultNode& current) {
        const ConverterResult* result = current.value();
        // A node without a result is passed over here rather than asserting.
        if (!result)
            return sdkbase::VISIT_CONTINUE;
        for (const sdkbase::Fingerprint& candidate : result->simcodes()) {
            if (candidate.isExtended())
                continue;
            code = candidate;
            if (result->qrlVariables().has(sdkbase::REPORTED_SIZE))
                size = static_cast<std::uint64_t>(
                    static_cast<std::int64_t>(result->qrlVariables().get(sdkbase::REPORTED_SIZE)));
            found = true;
            // Stops the whole walk at the first match, so later codes and nodes are never
            // examined.
            return sdkbase::VISIT_STOP;
        }
        return sdkbase::VISIT_CONTINUE;
    });
    return found;
}

} // namespace converter
} // namespace tamrix

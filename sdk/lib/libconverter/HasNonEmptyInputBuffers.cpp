/*
 * Matches nodes of the given kind that hold at least one buffer of nonzero size; a node of another
 * kind, or one with no buffers, never matches.
 */
#include "libconverter/HasNonEmptyInputBuffers.h"

#include "libconverter/IoBuffer.h"

namespace tamrix {
namespace converter {

bool HasNonEmptyInputBuffers::operator()(const ResultNode& node) const
{
    const ConverterResult& result = *node.value();
    if (result.converterType() != m_kind)
        return false;
    for (const auto& buffer : result.ioBuffers())
        if (buffer->bufferSize() > 0)
            return true;
    return false;
}

} // namespace converter
} // namespace tamrix

/*
 * Out-of-line constructor, destructor and content-type setter of the abstract buffer; the manager
 * is referenced, never owned.
 */
#include "libconverter/IoBuffer.h"

namespace tamrix {
namespace converter {

IoBuffer::IoBuffer(sdkbase::MemoryManager& memoryManager) : m_memoryManager(memoryManager) {}

IoBuffer::~IoBuffer() = default;

void IoBuffer::setContentType(const std::string& contentType)
{
    m_contentType = contentType;
}

} // namespace converter
} // namespace tamrix

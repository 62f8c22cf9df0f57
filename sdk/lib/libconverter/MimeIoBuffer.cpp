/*
 * Wraps one MIME entity: device() decodes the body afresh on each call, and createBuffer drains
 * such a device once into a manager-owned copy that buffer() and bufferSize() return.
 */
#include "libconverter/MimeIoBuffer.h"

#include "libio/Device.h"
#include "libmime/Entity.h"
#include "libsdkbase/MemoryManager.h"

#include <new>

namespace tamrix {
namespace converter {

MimeIoBuffer::MimeIoBuffer(sdkbase::MemoryManager& memoryManager, const mime::Entity& entity)
    : IoBuffer(memoryManager), m_entity(entity), m_data(nullptr), m_size(0)
{
}

MimeIoBuffer::~MimeIoBuffer()
{
    memoryManager().release(m_data);
}

unsigned char* MimeIoBuffer::buffer()
{
    createBuffer();
    return m_data;
}

const unsigned char* MimeIoBuffer::buffer() const
{
    createBuffer();
    return m_data;
}

std::uint64_t MimeIoBuffer::bufferSize() const
{
    createBuffer();
    return m_size;
}

base::SharedPtr<io::Device> MimeIoBuffer::device() const
{
    return m_entity.read(mime::ENCODING_TOLERANT);
}

void MimeIoBuffer::createBuffer() const
{
    if (m_data)
        return;
    sdkbase::MemoryManager& manager = memoryManager();
    const base::SharedPtr<io::Device> source = device();
    void* data = manager.allocate(COPY_STEP);
    if (!data)
        throw std::bad_alloc();
    std::size_t size = 0;
    try {
        for (;;) {
            const std::size_t got = source->read(static_cast<unsigned char*>(data) + size, COPY_STEP);
            if (got == 0)
                break;
            size += got;
            // After each read the block grows to size + COPY_STEP, so the next read has room; e.g.
            // reads of 1024 and 300 bytes give capacities 2048 and 2348, then the copy is fitted
            // to 1324.
            void* grown = manager.reallocate(data, size + COPY_STEP);
            if (!grown)
                throw std::bad_alloc();
            data = grown;
        }
        void* fitted = manager.reallocate(data, size);
        if (!fitted)
            throw std::bad_alloc();
        data = fitted;
    } catch (...) {
        manager.release(data);
        throw;
    }
    m_data = static_cast<unsigned char*>(data);
    m_size = size;
}

} // namespace converter
} // namespace tamrix

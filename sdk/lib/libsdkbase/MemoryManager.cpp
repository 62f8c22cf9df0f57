/*
 * Default heap allocator, plus the placement new and delete that route an object's memory through
 * any manager's virtual allocate and release.
 */
#include "libsdkbase/MemoryManager.h"

#include <cstdlib>
#include <new>

namespace tamrix {
namespace sdkbase {

MemoryManager::~MemoryManager() = default;

void* MemoryManager::allocate(std::size_t size)
{
    // malloc(0) may return null, which callers would take for exhaustion.
    return std::malloc(size == 0 ? 1 : size);
}

void* MemoryManager::reallocate(void* pointer, std::size_t size)
{
    // realloc with size 0 may free the block.
    return std::realloc(pointer, size == 0 ? 1 : size);
}

void MemoryManager::release(void* pointer)
{
    std::free(pointer);
}

} // namespace sdkbase
} // namespace tamrix

void* operator new(std::size_t size, tamrix::sdkbase::MemoryManager& manager)
{
    void* block = manager.allocate(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void operator delete(void* pointer, tamrix::sdkbase::MemoryManager& manager) noexcept
{
    manager.release(pointer);
}

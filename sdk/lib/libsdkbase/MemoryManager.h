// The allocator through which the spam engine and its content converters
// take working memory; the engine's C interface can put a manager of its
// client's in its place by deriving from this class. The default takes its
// blocks from the C library's heap. allocate and reallocate report
// exhaustion by a null pointer and never throw; only the allocation
// operator over a manager turns a null pointer into std::bad_alloc.
//
//     Thing* thing = new (manager) Thing(...);
//     thing->~Thing();
//     manager.release(thing);
#pragma once

#include "libbase/Virtual.h"

#include <cstddef>

namespace tamrix {
namespace sdkbase {

class MemoryManager : public base::Virtual {
public:
    ~MemoryManager() override;

    // At least size bytes, or null. A request for 0 bytes is served as one
    // for 1 byte, so that a valid block comes back whenever memory is there.
    virtual void* allocate(std::size_t size);
    // Resizes a block of this manager, keeping its contents up to the
    // smaller size; null when it cannot, the old block staying valid. A
    // size of 0 is served as 1: resizing never frees a block.
    virtual void* reallocate(void* pointer, std::size_t size);
    // Frees a block of this manager; null does nothing.
    virtual void release(void* pointer);
};

} // namespace sdkbase
} // namespace tamrix

// An object in memory of a given manager, through its allocate (an
// override is honoured); std::bad_alloc, and nothing constructed, when it
// gives none.
void* operator new(std::size_t size, tamrix::sdkbase::MemoryManager& manager);
// Gives the block back when the object's constructor throws.
void operator delete(void* pointer, tamrix::sdkbase::MemoryManager& manager) noexcept;

/*
 * Each allocate() returns a new empty MemoryStore in a shared pointer; the backend keeps none of
 * them.
 */
#include "libmime/MemoryBackend.h"

#include "libmime/MemoryStore.h"

namespace tamrix {
namespace mime {

MemoryBackend::MemoryBackend() = default;

MemoryBackend::~MemoryBackend() = default;

base::SharedPtr<Store> MemoryBackend::allocate()
{
    return base::SharedPtr<Store>(new MemoryStore());
}

} // namespace mime
} // namespace tamrix

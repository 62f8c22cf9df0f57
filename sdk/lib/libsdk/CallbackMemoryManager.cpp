/*
 * Routes each allocation, reallocation and release of the engine to the matching host function,
 * always passing the host's memory context first.
 */
#include "libsdk/CallbackMemoryManager.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace sdk {

CallbackMemoryManager::CallbackMemoryManager(SvMemoryCallbacks_s callbacks, void* context)
    : m_interface(callbacks), m_context(context)
{
    // These are checked once here so the three forwarding methods can call the functions without
    // testing for null.
    TAMRIX_ASSERT(m_interface.malloc != 0);
    TAMRIX_ASSERT(m_interface.realloc != 0);
    TAMRIX_ASSERT(m_interface.free != 0);
}

CallbackMemoryManager::~CallbackMemoryManager() = default;

void* CallbackMemoryManager::allocate(std::size_t size)
{
    return m_interface.malloc(m_context, size);
}

void* CallbackMemoryManager::reallocate(void* block, std::size_t size)
{
    return m_interface.realloc(m_context, block, size);
}

void CallbackMemoryManager::release(void* block)
{
    m_interface.free(m_context, block);
}

} // namespace sdk
} // namespace tamrix

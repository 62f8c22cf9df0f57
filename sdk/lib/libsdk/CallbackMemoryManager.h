// The memory manager of a scan whose host brought its own allocator: every
// call goes to the host's functions with the request's memory context,
// arguments and results unchanged (a size of 0 included, a null result
// included: the allocation operator over a manager makes that an
// out-of-memory failure). Lives for one scan; no lock.
#pragma once

#include "libsdk/sorvane_sdk.h"
#include "libsdkbase/MemoryManager.h"

namespace tamrix {
namespace sdk {

class CallbackMemoryManager : public sdkbase::MemoryManager {
public:
    // All three functions must be set.
    CallbackMemoryManager(SvMemoryCallbacks_s callbacks, void* context);
    ~CallbackMemoryManager() override;

    // sdkbase::MemoryManager
    void* allocate(std::size_t size) override;
    void* reallocate(void* block, std::size_t size) override;
    void release(void* block) override;

private:
    const SvMemoryCallbacks_s m_interface;
    void* const m_context;
};

} // namespace sdk
} // namespace tamrix

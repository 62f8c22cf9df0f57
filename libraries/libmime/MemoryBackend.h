// The backend of memory stores: every allocate() is a new empty
// MemoryStore. No state; fails only when memory runs out.
#pragma once

#include "libmime/Backend.h"

namespace tamrix {
namespace mime {

class MemoryBackend : public Backend {
public:
    MemoryBackend();
    ~MemoryBackend() override;

    base::SharedPtr<Store> allocate() override;
};

} // namespace mime
} // namespace tamrix

// One answer cache as its byte budget sees it: the use mark of its least
// recently used entry, and the eviction of that entry (which releases the
// entry's bytes from the budget).
#pragma once

#include "libbase/Virtual.h"

#include <cstdint>

namespace tamrix {
namespace dns {

class DnsCacheMember : public base::Virtual {
public:
    // False when the cache holds nothing.
    virtual bool oldestUse(std::uint64_t& use) const = 0;
    virtual void evictOldest() = 0;
};

} // namespace dns
} // namespace tamrix

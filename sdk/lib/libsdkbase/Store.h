// The interface of the engine's stores of downloaded data (QRL rules,
// tuning variables, link patterns): each is filled from the classification
// database's update answers, and saved to and restored from the engine's
// cache file. The protocol's answer is only declared here, so that this
// library does not depend on the protocol library; a store's
// implementation includes it.
#pragma once

#include "libbase/Virtual.h"

#include <cstdint>

namespace tamrix {
namespace io {
class InputStream;
class OutputStream;
} // namespace io
namespace svproto {
class UpdateResponse;
} // namespace svproto

namespace sdkbase {

class Store : public base::Virtual {
public:
    ~Store() override;

    // Restores the store from the cache file, and saves it there.
    virtual void load(io::InputStream& stream) = 0;
    virtual void store(io::OutputStream& stream) const = 0;
    // True when the store took the answer's data.
    virtual bool update(const svproto::UpdateResponse& response) = 0;
    // The revision of the data held.
    virtual std::uint32_t revision() const = 0;
    virtual bool empty() const = 0;
    virtual void clear() = 0;
};

} // namespace sdkbase
} // namespace tamrix

// The answer to a feature request (type 7), relayed unchanged by the engine's
// local proxy.
#pragma once

#include "libsvproto/Response.h"

#include <cstdint>
#include <map>
#include <string>

namespace tamrix {
namespace svproto {

class FeatureResponse : public Response {
public:
    FeatureResponse();
    ~FeatureResponse() override;

    // 312: carried only
    std::uint32_t carried312 = 0;
    // 530: the features by name
    std::map<std::string, std::string> features;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix

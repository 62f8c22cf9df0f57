// The update request (type 18): asks for the downloaded data newer than the
// revisions the engine holds.
#pragma once

#include "libsvproto/Request.h"

#include <cstdint>

namespace tamrix {
namespace svproto {

class UpdateRequest : public Request {
public:
    UpdateRequest();
    ~UpdateRequest() override;

    // 1100: revision of the QRL rule store
    std::uint32_t qrlRevision = 0;
    // 1110: carried only
    std::uint32_t carried1110 = 0;
    // 1111: carried only
    bool carried1111 = false;
    // 1113: carried only
    bool carried1113 = false;
    // 1118: revision of the variable store
    std::uint32_t variableRevision = 0;
    // 1129: revision of the link-pattern store
    std::uint32_t linkRevision = 0;
    // 1130: carried only
    std::uint32_t carried1130 = 0;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix

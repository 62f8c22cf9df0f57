// The ping request (type 3): only the header. It checks that a session
// answers; the pool sends it for its ping and the availability check.
#pragma once

#include "libsvproto/Request.h"

namespace tamrix {
namespace svproto {

class PingRequest : public Request {
public:
    PingRequest();
    ~PingRequest() override;


protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix

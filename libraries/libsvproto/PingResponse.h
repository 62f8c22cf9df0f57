// The answer to a ping request (type 3): the header only.
#pragma once

#include "libsvproto/Response.h"

namespace tamrix {
namespace svproto {

class PingResponse : public Response {
public:
    PingResponse();
    ~PingResponse() override;


protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix

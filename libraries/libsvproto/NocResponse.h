// The answer to a noc request (type 6); only its status is looked at.
#pragma once

#include "libsvproto/Response.h"

namespace tamrix {
namespace svproto {

class NocResponse : public Response {
public:
    NocResponse();
    ~NocResponse() override;

    // 701: carried only
    bool carried701 = false;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix

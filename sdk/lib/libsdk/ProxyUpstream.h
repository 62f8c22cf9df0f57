// Where the local connection proxy sends what its clients ask: one request
// and an empty response of the matching kind; the response is filled
// whatever its status. Transport failures are io::IoException. The
// engine's proxy child uses PoolUpstream, tests and fuzzing a stub.
#pragma once

#include "libbase/Virtual.h"

namespace tamrix {
namespace svproto {
class Request;
class Response;
} // namespace svproto

namespace sdk {

class ProxyUpstream : public base::Virtual {
public:
    ~ProxyUpstream() override;

    virtual void query(const svproto::Request& request, svproto::Response& response) = 0;
};

} // namespace sdk
} // namespace tamrix

// Something laid around every new socket of a decorated factory or listener
// (a traffic counter, for example): apply takes the new socket and returns
// the socket to use instead, usually a SocketWrapper holding it.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"

namespace tamrix {
namespace net {

class Socket;

class SocketDecorator : public base::Virtual {
public:
    ~SocketDecorator() override;

    virtual base::SharedPtr<Socket> apply(base::SharedPtr<Socket> socket) = 0;
};

} // namespace net
} // namespace tamrix

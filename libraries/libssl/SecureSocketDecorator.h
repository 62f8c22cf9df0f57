// Something laid around every new TLS socket of a context manager: apply
// takes the new TLS socket and returns the one to use instead.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"

namespace tamrix {
namespace ssl {

class SecureSocket;

class SecureSocketDecorator : public base::Virtual {
public:
    ~SecureSocketDecorator() override;

    virtual base::SharedPtr<SecureSocket> apply(base::SharedPtr<SecureSocket> socket) = 0;
};

} // namespace ssl
} // namespace tamrix

// Something laid around every new listener of a decorated listener factory:
// apply takes the new listener and returns the listener to use instead.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"

namespace tamrix {
namespace net {

class Listener;

class ListenerDecorator : public base::Virtual {
public:
    ~ListenerDecorator() override;

    virtual base::SharedPtr<Listener> apply(base::SharedPtr<Listener> listener) = 0;
};

} // namespace net
} // namespace tamrix

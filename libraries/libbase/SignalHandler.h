// What the signal dispatcher calls for a signal: process() runs on the
// thread that runs the dispatcher, never in signal context, so it may lock,
// allocate, log and throw (the dispatcher drops what it throws).
#pragma once

#include "libbase/Signal.h"
#include "libbase/Virtual.h"

namespace tamrix {
namespace base {

class SignalHandler : public Virtual {
public:
    ~SignalHandler() override;
    virtual void process(Signal signal) = 0;
};

} // namespace base
} // namespace tamrix

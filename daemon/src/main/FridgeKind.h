// The freezing store as a generation holds it, possibly lent on to later
// generations: the proxy freeze jobs use, the queue through which it hands
// woken mails to the reprocessor, whether its thread still runs, and new
// limits for a generation that borrows it.
#pragma once

#include "common/Module.h"
#include "libfridge/ReprocessData.h"

namespace tamrix {
namespace sorvane {
namespace fridge {
class FridgeProxy;
struct FridgeConfig;
} // namespace fridge

class FridgeKind : public common::Module {
public:
    virtual fridge::FridgeProxy& proxy() = 0;
    virtual ::tamrix::fridge::ReprocessQueue& outCall() = 0;
    virtual bool isAlive() const = 0;
    virtual void reconfigure(const fridge::FridgeConfig& config) = 0;
};

} // namespace sorvane
} // namespace tamrix

// What the owner of a fridge hears of it: onLoad once for every mail found
// in the store at start, on the fridge's thread, before the mail waits.
// An exception ends the fridge's run.
#pragma once

#include "libbase/Virtual.h"

namespace tamrix {
namespace smtp {
class SmtpEnvelope;
}

namespace fridge {

class FridgeListener : public base::Virtual {
public:
    virtual void onLoad(const smtp::SmtpEnvelope& envelope) = 0;
};

} // namespace fridge
} // namespace tamrix

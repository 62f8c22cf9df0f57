// How freeze jobs put a mail into the freezing store: freeze() returns once
// the store has taken the mail and throws when it does not. counting()
// tells whether this proxy keeps the fridge statistics, which the thaw
// accounting of the arbiter follows.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/Virtual.h"

#include <string>

namespace tamrix {
namespace mime {
class Email;
}
namespace smtp {
class SmtpEnvelope;
}

namespace sorvane {
namespace fridge {

class FridgeProxy : public base::Virtual {
public:
    virtual void freeze(const std::string& id, const smtp::SmtpEnvelope& envelope, const mime::Email& mail,
                        const base::Timeout& freezeTime) = 0;
    virtual bool counting() const { return false; }
};

} // namespace fridge
} // namespace sorvane
} // namespace tamrix

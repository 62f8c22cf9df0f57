// The fridge proxy of a generation without fridge: a mail that its arbiter
// wants frozen fails its job with "no fridge, no freeze"; nothing is kept.
#pragma once

#include "fridge/FridgeProxy.h"

namespace tamrix {
namespace sorvane {

class FailFridgeProxy : public fridge::FridgeProxy {
public:
    void freeze(const std::string& id, const smtp::SmtpEnvelope& envelope, const mime::Email& mail,
                const base::Timeout& freezeTime) override;
};

} // namespace sorvane
} // namespace tamrix

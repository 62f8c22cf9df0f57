// Builds the job of one descriptor: a delivery set up with the envelope's
// sender, HELO, XCLIENT, XFORWARD and DSN, a delete, a reject, a freeze
// with the freeze time and reason, or a composite of the descriptor's
// parts. With AUTO_XCLIENT or AUTO_XFORWARD set, a delivery whose client
// sent no such parameters names the connecting client's address and port.
// A descriptor without mail or of an unknown kind is an assertion failure;
// exceptions of the job constructors reach the caller.
#pragma once

#include "arbiter/JobDescriptor.h"
#include "arbiter/JobReport.h"
#include "arbiter/RelayOption.h"
#include "libbase/BitFlags.h"
#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"

#include <string>

namespace tamrix {
namespace smtp {
class SmtpEnvelope;
class Xclient;
class Xforward;
} // namespace smtp
namespace sorvane {
namespace fridge {
class FridgeProxy;
}
namespace sdk {
class SdkProxy;
}
namespace smtpout {
class SmtpOutProxy;
}
namespace arbiter {

class Job;

class JobFactory {
public:
    JobFactory(sdk::SdkProxy& sdk, smtpout::SmtpOutProxy& smtpOut, fridge::FridgeProxy& fridge,
               const base::Timeout& freezetime, const base::BitFlags<RelayOption, 32>& relayOptions);

    base::SharedPtr<Job> create(const JobDescriptor& descriptor, const TargetMap& targets,
                                const std::string& messageId, const smtp::SmtpEnvelope& envelope,
                                bool thawed) const;

private:
    smtp::Xclient getXclient(const smtp::SmtpEnvelope& envelope, bool automatic) const;
    smtp::Xforward getXforward(const smtp::SmtpEnvelope& envelope, bool automatic) const;

    sdk::SdkProxy& m_sdk;
    smtpout::SmtpOutProxy& m_smtpOut;
    fridge::FridgeProxy& m_fridge;
    base::Timeout m_freezetime;
    base::BitFlags<RelayOption, 32> m_relayOptions;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix

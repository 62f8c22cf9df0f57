// The policy question which mail actions apply to one recipient of a mail.
// Given the client's address, the sender, the recipient, the mail's type and
// the processing stage (a fresh scan, or a mail thawed after freezing);
// answers the actions in the order in which they apply, or an empty list when
// no rule applies and the caller's defaults hold. Throws a debug::Exception
// when the answering service fails.
#pragma once

#include "libbase/MailType.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "policy/MailAction.h"
#include "policy/Query.h"

#include <cstdint>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace policy {

class MailActionQuery : public virtual Query {
public:
    ~MailActionQuery() override;

    enum ProcessingStage : int32_t {
        STAGE_INITIAL = 0,
        STAGE_AFTER_FREEZING = 1,
    };

    virtual std::vector<MailAction> getMailActions(const net::IpAddress& client, const net::EmailAddress& sender,
                                                   const net::EmailAddress& recipient, const base::MailType& type,
                                                   const ProcessingStage& stage) = 0;
};

} // namespace policy
} // namespace sorvane
} // namespace tamrix

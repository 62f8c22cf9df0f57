/*
 * Passes a mail-action question on to MailActionConfig and picks the store's lookup by the
 * processing stage.
 */
#include "config/policy/MailActionQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

MailActionQuery::~MailActionQuery() = default;

std::vector<sorvane::policy::MailAction> MailActionQuery::getMailActions(const net::IpAddress& client,
                                                                         const net::EmailAddress& sender,
                                                                         const net::EmailAddress& recipient,
                                                                         const base::MailType& type,
                                                                         const ProcessingStage& stage)
{
    // Only STAGE_AFTER_FREEZING gets the reject alternatives spliced in; every other stage gets
    // the plain lookup, Reject included.
    if (stage == STAGE_AFTER_FREEZING)
        return m_store.getMailActionsAfterFreezing(client, sender, recipient, type);
    return m_store.getMailActions(client, sender, recipient, type);
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix

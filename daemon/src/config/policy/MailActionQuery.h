// The mail-action query answered by the configuration's mail-action rules.
// Given a client, sender, recipient, mail type and processing stage;
// forwards them to the store, a thawed mail (STAGE_AFTER_FREEZING) to its
// after-freezing lookup, and returns the store's list. Nothing fails here.
#pragma once

#include "config/policy/MailActionConfig.h"
#include "config/policy/Query.h"
#include "policy/MailActionQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class MailActionQuery : public sorvane::policy::MailActionQuery, public Query {
public:
    explicit MailActionQuery(const MailActionConfig& store) : m_store(store) {}
    ~MailActionQuery() override;

    std::vector<sorvane::policy::MailAction> getMailActions(const net::IpAddress& client,
                                                            const net::EmailAddress& sender,
                                                            const net::EmailAddress& recipient,
                                                            const base::MailType& type,
                                                            const ProcessingStage& stage) override;

private:
    const MailActionConfig& m_store;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix

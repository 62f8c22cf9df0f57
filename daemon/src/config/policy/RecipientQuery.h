// The recipient query answered by the configuration's valid recipients.
// Given an address; forwards it to the store and returns its answer.
// Nothing fails here.
#pragma once

#include "config/policy/Query.h"
#include "config/policy/RecipientConfig.h"
#include "policy/RecipientQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class RecipientQuery : public sorvane::policy::RecipientQuery, public Query {
public:
    explicit RecipientQuery(const RecipientConfig& store) : m_store(store) {}
    ~RecipientQuery() override;

    bool isValidRecipient(const net::EmailAddress& recipient) override;

private:
    const RecipientConfig& m_store;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix

#include "config/policy/RecipientQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

RecipientQuery::~RecipientQuery() = default;

bool RecipientQuery::isValidRecipient(const net::EmailAddress& recipient)
{
    return m_store.isValidRecipient(recipient);
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix

#include "policy/MailActionQuery.h"

namespace tamrix {
namespace sorvane {
namespace policy {

MailActionQuery::~MailActionQuery() = default;

} // namespace policy
} // namespace sorvane
} // namespace tamrix

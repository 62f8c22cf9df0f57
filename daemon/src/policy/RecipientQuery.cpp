#include "policy/RecipientQuery.h"

namespace tamrix {
namespace sorvane {
namespace policy {

RecipientQuery::~RecipientQuery() = default;

} // namespace policy
} // namespace sorvane
} // namespace tamrix

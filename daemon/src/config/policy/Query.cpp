#include "config/policy/Query.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

const char* const Query::SOURCE = "configuration";

Query::~Query() = default;

std::string Query::source() const
{
    return SOURCE;
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix

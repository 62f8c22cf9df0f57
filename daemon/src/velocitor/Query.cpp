#include "velocitor/Query.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

std::string Query::source() const
{
    return "Velocitor";
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix

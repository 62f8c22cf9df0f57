#include "libsdkpp/Version.h"

namespace tamrix {
namespace sdkpp {

Version version()
{
    return Version{4, 0, 0};
}

std::string vcsid()
{
    return std::string();
}

} // namespace sdkpp
} // namespace tamrix

#include "libspf/SpfSettings.h"

namespace tamrix {
namespace spf {

SpfSettings::SpfSettings() : enable(DEFAULT_ENABLE), heloCheck(DEFAULT_HELO_CHECK)
{
}

} // namespace spf
} // namespace tamrix

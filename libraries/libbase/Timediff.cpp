#include "libbase/Timediff.h"

namespace tamrix {
namespace base {

Timediff::Timediff(double seconds)
    : m_seconds(seconds)
{
}

} // namespace base
} // namespace tamrix

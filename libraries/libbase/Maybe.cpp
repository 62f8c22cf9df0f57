#include "libbase/Maybe.h"

#include "libdebug/Exception.h"

namespace tamrix {
namespace base {
namespace impl {

void throwValueNotSet()
{
    throw debug::Exception("value not set", __FILE__, __LINE__);
}

} // namespace impl
} // namespace base
} // namespace tamrix

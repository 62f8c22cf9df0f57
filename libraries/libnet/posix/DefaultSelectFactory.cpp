/*
 * Each create returns a new, empty DefaultSelect owned by the returned shared pointer; the factory
 * keeps no state.
 */
#include "libnet/posix/DefaultSelectFactory.h"

#include "libnet/posix/DefaultSelect.h"

namespace tamrix {
namespace net {

DefaultSelectFactory::DefaultSelectFactory() = default;

DefaultSelectFactory::~DefaultSelectFactory() = default;

base::SharedPtr<Select> DefaultSelectFactory::create()
{
    return base::SharedPtr<Select>(new DefaultSelect());
}

} // namespace net
} // namespace tamrix

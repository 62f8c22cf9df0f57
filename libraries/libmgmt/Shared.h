// Pointers into an object whose life (or lock) is held by another shared
// object: the result points at `object` and keeps a copy of `owner` until
// the last copy of the result is gone. This is how a locked management
// value is handed out: the owner is the lock. Only memory can fail; then
// nothing is kept.
#pragma once

#include "libbase/Destructor.h"
#include "libbase/SharedPtr.h"

namespace tamrix {
namespace mgmt {

template <class T, class Owner>
base::SharedPtr<T> shareWith(T& object, const base::SharedPtr<Owner>& owner)
{
    return base::SharedPtr<T>(
        &object, base::make_counter_from_dtor(base::make_destructor(owner, base::NoopDelete())));
}

} // namespace mgmt
} // namespace tamrix

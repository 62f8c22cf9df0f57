/*
 * Allocates a count-1 counter owning the destructor; on failure deletes the destructor, then
 * rethrows.
 */
#include "libbase/SharedPtr.h"

namespace tamrix {
namespace base {

SharedCounter* make_counter_from_dtor(Destructor* destructor)
{
    try {
        return new SharedCounter(destructor);
    } catch (...) {
        delete destructor;
        throw;
    }
}

} // namespace base
} // namespace tamrix

/*
 * Provides the single shared wait object of callback sockets and listeners, whose overridden wait
 * fails a check.
 */
#include "libsdk/CallbackWait.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace sdk {

CallbackWait& CallbackWait::instance()
{
    static CallbackWait wait;
    return wait;
}

void CallbackWait::wait(net::Waitable&, net::IoFlags, base::Timeout*)
{
    TAMRIX_FAIL("%s", "CallbackWait::wait() is not implemented");
}

} // namespace sdk
} // namespace tamrix

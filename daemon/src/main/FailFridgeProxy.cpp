/*
 * Rejects every freeze through TAMRIX_FAIL, ignoring all four arguments, so no mail is stored.
 */
#include "main/FailFridgeProxy.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace sorvane {

void FailFridgeProxy::freeze(const std::string&, const smtp::SmtpEnvelope&, const mime::Email&, const base::Timeout&)
{
    TAMRIX_FAIL("no fridge, no freeze");
}

} // namespace sorvane
} // namespace tamrix

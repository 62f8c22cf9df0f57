/*
 * Registers the noc response's single member, tag 701, after the common response part with
 * RESPONSE_NOC.
 */
#include "libsvproto/NocResponse.h"

namespace tamrix {
namespace svproto {

NocResponse::NocResponse() = default;

NocResponse::~NocResponse() = default;

void NocResponse::enregisterAll()
{
    Response::enregisterAll(RESPONSE_NOC);
    enregister(701, carried701);
}

} // namespace svproto
} // namespace tamrix

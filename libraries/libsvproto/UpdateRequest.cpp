/*
 * Binds each member of the update request to its numeric tag, after the common request part for
 * REQUEST_UPDATE.
 */
#include "libsvproto/UpdateRequest.h"

namespace tamrix {
namespace svproto {

UpdateRequest::UpdateRequest() = default;

UpdateRequest::~UpdateRequest() = default;

void UpdateRequest::enregisterAll()
{
    // The common part is registered first. The member tags follow here in ascending order.
    Request::enregisterAll(REQUEST_UPDATE);
    enregister(1100, qrlRevision);
    enregister(1110, carried1110);
    enregister(1111, carried1111);
    enregister(1113, carried1113);
    enregister(1118, variableRevision);
    enregister(1129, linkRevision);
    enregister(1130, carried1130);
}

} // namespace svproto
} // namespace tamrix

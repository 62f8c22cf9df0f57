/*
 * Registers the list of link texts under tag 521, after the common request fields with type
 * REQUEST_LINK_DATA.
 */
#include "libsvproto/LinkDataRequest.h"

namespace tamrix {
namespace svproto {

LinkDataRequest::LinkDataRequest() = default;

LinkDataRequest::~LinkDataRequest() = default;

void LinkDataRequest::enregisterAll()
{
    Request::enregisterAll(REQUEST_LINK_DATA);
    enregister(521, links);
}

} // namespace svproto
} // namespace tamrix

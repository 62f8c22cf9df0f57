/*
 * Registers the list of link-data records under tag 521, the tag the request uses for its link
 * texts, after the common response fields.
 */
#include "libsvproto/LinkDataResponse.h"

namespace tamrix {
namespace svproto {

LinkDataResponse::LinkDataResponse() = default;

LinkDataResponse::~LinkDataResponse() = default;

void LinkDataResponse::enregisterAll()
{
    Response::enregisterAll(RESPONSE_LINK_DATA);
    enregister(521, linkData);
}

} // namespace svproto
} // namespace tamrix

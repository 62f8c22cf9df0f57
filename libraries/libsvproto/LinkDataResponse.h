// The answer to a link-data request (type 20): one record per link asked for.
#pragma once

#include "libsvproto/LinkData.h"
#include "libsvproto/Response.h"

#include <list>

namespace tamrix {
namespace svproto {

class LinkDataResponse : public Response {
public:
    LinkDataResponse();
    ~LinkDataResponse() override;

    // 521: one record per link
    std::list<LinkData> linkData;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix

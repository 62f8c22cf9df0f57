// The link-data request (type 20): asks for the link data of a list of links.
#pragma once

#include "libsvproto/Request.h"

#include <list>
#include <string>

namespace tamrix {
namespace svproto {

class LinkDataRequest : public Request {
public:
    LinkDataRequest();
    ~LinkDataRequest() override;

    // 521: the link texts
    std::list<std::string> links;

protected:
    void enregisterAll() override;
};

} // namespace svproto
} // namespace tamrix

/*
 * Asks whether a client address is blocked and hands back the verdict together with a cleaned copy
 * of the reason.
 */
#include "velocitor/IpBlockQuery.h"

#include "velocitor/ThreadPool.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

bool IpBlockQuery::isBlocked(const net::IpAddress& client, std::string& detail)
{
    IpBlockRequestPacket request;
    request.address = client;
    IpBlockResponsePacket response;
    pool().query(request, response);
    std::string text = response.reason;
    // Each CR, LF or NUL becomes a single blank, so "a\r\nb" becomes "a  b" and the length stays
    // the same.
    for (char& c : text) {
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }
    detail = text;
    return response.blocked;
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix

// The policy question whether a client's address is blocked. Given the
// address; answers true and may write a detail text (used as the detail of
// the IP-BLOCK freezing reason), or false. Throws a debug::Exception when the
// answering service fails.
#pragma once

#include "libnet/IpAddress.h"
#include "policy/Query.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace policy {

class IpBlockQuery : public virtual Query {
public:
    ~IpBlockQuery() override;

    virtual bool isBlocked(const net::IpAddress& client, std::string& detail) = 0;
};

} // namespace policy
} // namespace sorvane
} // namespace tamrix

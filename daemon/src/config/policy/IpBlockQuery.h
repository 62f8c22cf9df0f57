// The IP-block query of the configuration: the configuration file names no
// blocked addresses, so every address is answered false and the detail text
// is left untouched. Nothing fails here.
#pragma once

#include "config/policy/Query.h"
#include "policy/IpBlockQuery.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class IpBlockQuery : public sorvane::policy::IpBlockQuery, public Query {
public:
    IpBlockQuery() = default;
    ~IpBlockQuery() override;

    bool isBlocked(const net::IpAddress& client, std::string& detail) override;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix

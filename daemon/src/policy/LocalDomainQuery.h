// The policy question whether a domain is one of this system's local
// domains. Given a domain name; answers true or false. Throws a
// debug::Exception when the answering service fails.
#pragma once

#include "libnet/DomainName.h"
#include "policy/Query.h"

namespace tamrix {
namespace sorvane {
namespace policy {

class LocalDomainQuery : public virtual Query {
public:
    ~LocalDomainQuery() override;

    virtual bool isLocalDomain(const net::DomainName& domain) = 0;
};

} // namespace policy
} // namespace sorvane
} // namespace tamrix

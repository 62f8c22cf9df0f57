// The root of the LDAP module's policy queries: they all name the
// directory as the answering service, "LDAP".
#pragma once

#include "policy/Query.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace ldap {

class Query : public virtual policy::Query {
public:
    // policy::Query
    std::string source() const override;
};

} // namespace ldap
} // namespace sorvane
} // namespace tamrix

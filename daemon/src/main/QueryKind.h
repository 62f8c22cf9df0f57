// A module of a generation that answers policy queries from a service of
// its own (the velocitor service, the LDAP directory): the generation asks
// its factory for the queries it hands to the other modules. The module
// outlives every query its factory made.
#pragma once

#include "common/Module.h"

namespace tamrix {
namespace sorvane {
namespace policy {
class Factory;
}

class QueryKind : public common::Module {
public:
    virtual policy::Factory& factory() = 0;
};

} // namespace sorvane
} // namespace tamrix

// How the LDAP module looks a recipient up: the search base and the filter
// template with %(recipient) placeholders (the configuration refuses an
// empty filter while LDAP is on). A plain record, both empty by default.
#pragma once

#include <string>

namespace tamrix {
namespace sorvane {
namespace ldap {

struct SearchConfig {
    std::string base;
    std::string filter;
};

} // namespace ldap
} // namespace sorvane
} // namespace tamrix

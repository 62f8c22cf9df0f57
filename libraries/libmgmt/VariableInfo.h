// The descriptive part of a management variable: its name, as the SNMP
// side and error texts show it, and a one-line description. A plain value.
#pragma once

#include <string>

namespace tamrix {
namespace mgmt {

struct VariableInfo {
    std::string name;
    std::string description;
};

} // namespace mgmt
} // namespace tamrix

// The columns of productVcsId: the source tree's name, then its
// version-control id, both as SnmpAdminString.
#pragma once

#include "libmgmt/snmp/RowConverter.h"

#include <string>
#include <utility>

namespace tamrix {
namespace sorvane {
namespace snmp {

class VcsId : public tamrix::mgmt::snmp::RowConverter<std::pair<const std::string, std::string>> {
public:
    VcsId();
};

} // namespace snmp
} // namespace sorvane
} // namespace tamrix

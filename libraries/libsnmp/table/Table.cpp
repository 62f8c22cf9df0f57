#include "libsnmp/table/Table.h"

namespace tamrix {
namespace snmp {
namespace table {

Table::~Table() = default;

} // namespace table
} // namespace snmp
} // namespace tamrix

#include "mgmt/Record.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

Record::Record(tamrix::mgmt::Monitor& monitor) : m_monitor(monitor) {}

Record::~Record() = default;

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix

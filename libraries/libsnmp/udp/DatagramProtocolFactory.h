// Makes the handler of each received datagram.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"

namespace tamrix {
namespace snmp {
namespace udp {

class DatagramProtocol;

class DatagramProtocolFactory : public base::Virtual {
public:
    ~DatagramProtocolFactory() override;

    virtual base::SharedPtr<DatagramProtocol> create() = 0;
};

} // namespace udp
} // namespace snmp
} // namespace tamrix

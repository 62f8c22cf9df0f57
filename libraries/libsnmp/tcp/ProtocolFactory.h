// Makes the protocol of every accepted TCP connection; all connections
// share one message processor over the root object, the community and the
// response bound.
#pragma once

#include "libbase/SharedPtr.h"
#include "libserver/ProtocolFactory.h"
#include "libsnmp/tcp/ServerConfig.h"

#include <string>

namespace tamrix {
namespace snmp {
namespace object {
class Object;
}
namespace requests {
class MessageProcessor;
}

namespace tcp {

class ProtocolFactory : public server::ProtocolFactory {
public:
    // The root must outlive the factory and every protocol it made.
    ProtocolFactory(object::Object& root, const ServerConfig& config);
    ~ProtocolFactory() override;

    base::SharedPtr<server::Protocol> create(base::SharedPtr<net::Socket> socket) override;

private:
    ServerConfig m_config;
    base::SharedPtr<requests::MessageProcessor> m_processor;
};

} // namespace tcp
} // namespace snmp
} // namespace tamrix

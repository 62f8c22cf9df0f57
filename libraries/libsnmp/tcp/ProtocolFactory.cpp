/*
 * Makes the protocol for each accepted TCP connection. The constructor builds one message
 * processor from the root, the community and the message-size bound, and create passes that same
 * processor and the config to every new protocol.
 */
#include "libsnmp/tcp/ProtocolFactory.h"

#include "libsnmp/requests/MessageProcessor.h"
#include "libsnmp/tcp/Protocol.h"

namespace tamrix {
namespace snmp {
namespace tcp {

ProtocolFactory::ProtocolFactory(object::Object& root, const ServerConfig& config)
    : m_config(config),
      m_processor(base::make_shared<requests::MessageProcessor>(root, config.community, config.maxMessageSize))
{
}

ProtocolFactory::~ProtocolFactory() = default;

base::SharedPtr<server::Protocol> ProtocolFactory::create(base::SharedPtr<net::Socket> socket)
{
    return base::SharedPtr<server::Protocol>(new Protocol(socket, m_processor, m_config));
}

} // namespace tcp
} // namespace snmp
} // namespace tamrix

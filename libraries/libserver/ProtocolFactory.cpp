/*
 * Default hooks: init, cleanup and refuse do nothing, so factories override only those they need.
 */
#include "libserver/ProtocolFactory.h"

namespace tamrix {
namespace server {

ProtocolFactory::~ProtocolFactory() = default;

void ProtocolFactory::init()
{
}

void ProtocolFactory::cleanup()
{
}

void ProtocolFactory::refuse(net::Socket&)
{
}

} // namespace server
} // namespace tamrix

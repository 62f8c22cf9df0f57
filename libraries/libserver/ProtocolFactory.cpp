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

} // namespace server
} // namespace tamrix

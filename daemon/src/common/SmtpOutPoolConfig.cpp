#include "common/SmtpOutPoolConfig.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace common {

SmtpOutPoolConfig::SmtpOutPoolConfig() : certificates(ssl::CertificateStore::create())
{
    // Not chosen yet: an empty name is what tells the configuration to give
    // the pool the SMTP server's own host name.
    factory.client.helo = std::string();
}

} // namespace common
} // namespace sorvane
} // namespace tamrix

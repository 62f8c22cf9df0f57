/*
 * Defines the five-second defaults for connection attempts and for skipping a failed server, which
 * the constructor installs.
 */
#include "libsmtp/SmtpClientFactoryConfig.h"

namespace tamrix {
namespace smtp {

const base::Timeout SmtpClientFactoryConfig::DEFAULT_CONNECT_TIMEOUT(5.0);
const base::Timeout SmtpClientFactoryConfig::DEFAULT_FAIL_TIMEOUT(5.0);

SmtpClientFactoryConfig::SmtpClientFactoryConfig()
    : connectTimeout(DEFAULT_CONNECT_TIMEOUT), failTimeout(DEFAULT_FAIL_TIMEOUT)
{
}

} // namespace smtp
} // namespace tamrix

/*
 * Defines the 30-second averaging period and sets every field to its DEFAULT_ constant in the
 * constructor, so a fresh record needs no further setup.
 */
#include "libsmtp/SmtpClientPoolConfig.h"

namespace tamrix {
namespace smtp {

const base::Timeout SmtpClientPoolConfig::DEFAULT_AVERAGE_TIME(30.0);

SmtpClientPoolConfig::SmtpClientPoolConfig()
    : averageTime(DEFAULT_AVERAGE_TIME), maxErrors(DEFAULT_MAX_ERRORS), initialAverage(DEFAULT_INITIAL_AVERAGE),
      maxPoolSize(DEFAULT_MAX_POOL_SIZE), maxMailsPerConnection(DEFAULT_MAX_MAILS_PER_CONNECTION)
{
}

} // namespace smtp
} // namespace tamrix

/*
 * Fills each numeric and time-out setting with its header default; name, setup and servers start
 * empty, so servers must be added before use.
 */
#include "libvelocitor/ClientPoolConfig.h"

namespace tamrix {
namespace velocitor {

ClientPoolConfig::ClientPoolConfig()
    : version(DEFAULT_PROTOCOL_VERSION),
      dataTimeout(DEFAULT_DATA_TIMEOUT),
      retries(DEFAULT_RETRIES),
      maxPacketSize(DEFAULT_MAX_PACKET_SIZE),
      connectTimeout(DEFAULT_CONNECT_TIMEOUT),
      failTimeout(DEFAULT_FAIL_TIMEOUT),
      averageTime(DEFAULT_AVERAGE_TIME),
      initialPoolSize(DEFAULT_INITIAL_POOL_SIZE),
      maxPoolSize(DEFAULT_MAX_POOL_SIZE)
{
}

} // namespace velocitor
} // namespace tamrix

/*
 * Gives both settings records their DEFAULT_ constants. The nested broadcast record is built by
 * its own constructor, and the broadcast address and server maps start empty, so nothing is
 * resolved or discovered until the configuration fills them.
 */
#include "libguardline/GuardlineClientPoolConfig.h"

namespace tamrix {
namespace guardline {

GuardlineBroadcastConfig::GuardlineBroadcastConfig()
    : broadcastTimeout(DEFAULT_BROADCAST_TIMEOUT),
      dgramRecvTimeout(DEFAULT_DGRAM_RECV_TIMEOUT),
      broadcastInterval(DEFAULT_BROADCAST_INTERVAL)
{
}

GuardlineClientPoolConfig::GuardlineClientPoolConfig()
    : connectTimeout(DEFAULT_CONNECT_TIMEOUT),
      failTimeout(DEFAULT_FAIL_TIMEOUT),
      dataTimeout(DEFAULT_DATA_TIMEOUT),
      averageTime(DEFAULT_AVERAGE_TIME),
      initialPoolSize(DEFAULT_INITIAL_POOL_SIZE),
      resendRetries(DEFAULT_RESEND_RETRIES),
      resolvInterval(DEFAULT_RESOLV_INTERVAL),
      protocolVersion(DEFAULT_PROTOCOL_MAJOR, DEFAULT_PROTOCOL_MINOR)
{
}

} // namespace guardline
} // namespace tamrix

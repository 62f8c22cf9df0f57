/*
 * Defines the shared default settings; each new config starts with the default cache size, byte
 * budget and port.
 */
#include "libdns/DnsResolverConfig.h"

namespace tamrix {
namespace dns {

const DnsResolverConfig DnsResolverConfig::DEFAULT;

DnsResolverConfig::DnsResolverConfig()
    : maxCacheSize(DEFAULT_MAXCACHESIZE), maxCacheBytes(DEFAULT_MAXCACHEBYTES), port(DEFAULT_PORT)
{
}

} // namespace dns
} // namespace tamrix

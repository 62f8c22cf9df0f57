/*
 * Defines the default daemon address and the default constructor. The constructor fills each field
 * from its DEFAULT_ constant, turning the detection bits into a set.
 */
#include "libantivirus/AviraSavapiConfig.h"

namespace tamrix {
namespace antivirus {

namespace {

constexpr std::uint32_t LOCALHOST = 0x7f000001u;

} // namespace

const net::SocketAddress AviraSavapiConfig::DEFAULT_ADDRESS(net::IpAddress(LOCALHOST), DEFAULT_PORT);

// The address and the detection set are built here at run time. The number fields take their
// constants directly.
AviraSavapiConfig::AviraSavapiConfig()
    : address(DEFAULT_ADDRESS), retries(DEFAULT_RETRIES), productId(DEFAULT_PRODUCT_ID),
      scanTimeout(DEFAULT_SCAN_TIMEOUT), connectTimeout(DEFAULT_CONNECT_TIMEOUT),
      detectionSet(detectionSetFromBits(DEFAULT_DETECTION_BITS)), archiveScan(DEFAULT_ARCHIVE_SCAN),
      archiveMaxRecursion(DEFAULT_ARCHIVE_MAX_RECURSION), archiveMaxFileCount(DEFAULT_ARCHIVE_MAX_FILE_COUNT),
      archiveMaxSize(DEFAULT_ARCHIVE_MAX_SIZE)
{
}

} // namespace antivirus
} // namespace tamrix

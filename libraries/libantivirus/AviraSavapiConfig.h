// The settings of the antivirus client pool: where the daemon listens, how
// often a failed scan is tried again, and the options every new connection
// sets on the daemon (product number, scan time limit, detection
// categories, archive scanning and its limits). A plain record; the
// constructor gives the DEFAULT_ values.
#pragma once

#include "libantivirus/DetectionFeature.h"
#include "libbase/Timeout.h"
#include "libnet/SocketAddress.h"

#include <cstdint>

namespace tamrix {
namespace antivirus {

class AviraSavapiConfig {
public:
    static constexpr std::uint16_t DEFAULT_PORT = 55556;
    // 127.0.0.1, DEFAULT_PORT.
    static const net::SocketAddress DEFAULT_ADDRESS;
    static constexpr std::uint32_t DEFAULT_RETRIES = 10;
    // The product number this system announces to the daemon.
    static constexpr std::uint32_t DEFAULT_PRODUCT_ID = 4000;
    static constexpr double DEFAULT_SCAN_TIMEOUT = 60.0;
    static constexpr double DEFAULT_CONNECT_TIMEOUT = 10.0;
    // ADSPY, BDC, DIAL, PHISH, APPL, PCK and SPR.
    static constexpr std::uint32_t DEFAULT_DETECTION_BITS = 823;
    static constexpr bool DEFAULT_ARCHIVE_SCAN = true;
    static constexpr std::uint32_t DEFAULT_ARCHIVE_MAX_RECURSION = 0;
    static constexpr std::uint32_t DEFAULT_ARCHIVE_MAX_FILE_COUNT = 0;
    static constexpr std::uint32_t DEFAULT_ARCHIVE_MAX_SIZE = 0;

    AviraSavapiConfig();

    net::SocketAddress address;
    // Further attempts after a failed scan: at most retries + 1 in all.
    std::uint32_t retries;
    std::uint32_t productId;
    // Sent to the daemon in whole seconds.
    base::Timeout scanTimeout;
    // For the connect, then afresh for the greeting and the option commands.
    base::Timeout connectTimeout;
    DetectionSet detectionSet;
    bool archiveScan;
    // 0 leaves the limit to the daemon.
    std::uint32_t archiveMaxRecursion;
    std::uint32_t archiveMaxFileCount;
    std::uint32_t archiveMaxSize;
};

} // namespace antivirus
} // namespace tamrix

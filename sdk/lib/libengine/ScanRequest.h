// One mail's scan: what the caller hands in (size, wanted features, the
// envelope, its log, the memory manager for the mail's content buffers, the
// scanners allowed) and what the scan hands back (the unique id, the
// results, the report figures and the database's ids of the mail and of
// its reported parts). A plain copyable record owned by the caller; the
// memory manager is not owned. The constructor sets the defaults, under
// which a scan wants no feature and so finds nothing.
#pragma once

#include "libbase/BitFlags.h"
#include "libengine/ScanResult.h"
#include "liblog/Log.h"
#include "libnet/EmailAddress.h"
#include "libnet/SocketAddress.h"
#include "libsdkbase/Types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tamrix {
namespace sdkbase {
class MemoryManager;
} // namespace sdkbase

namespace engine {

// Bit numbers of ScanRequest::scanners.
enum Scanner : std::int32_t {
    // Always set.
    SCANNER_CONTENT = 0,
    SCANNER_VIRUS = 1,
};

class ScanRequest {
public:
    ScanRequest();

    std::uint64_t mailSize;
    base::BitFlags<sdkbase::types::ScanFeature, 32> features;
    net::SocketAddress clientAddress;
    net::EmailAddress mailFrom;
    std::vector<net::EmailAddress> rcptTos;
    log::Log log;
    // Must be set before a scan.
    sdkbase::MemoryManager* memoryManager;

    // Out: the mail's unique id.
    std::string uniqueId;
    // Out: in the order they were added, after filtering.
    std::vector<ScanResult> results;
    // The content scanner and the virus scanner.
    base::BitFlags<Scanner, 32> scanners;
    // Out: the figure of the report request.
    std::uint32_t spamRate;
    // Out: the database's id of the mail's structure fingerprint.
    std::uint64_t answerId;
    // Out: per reported part (its MIME id), the database's id of its
    // similarity code.
    std::map<std::string, std::uint64_t> partAnswerIds;
};

} // namespace engine
} // namespace tamrix

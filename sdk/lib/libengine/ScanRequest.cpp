/*
 * Starts a ScanRequest with zero figures, no memory manager, and the content and virus scanners
 * both allowed.
 */
#include "libengine/ScanRequest.h"

namespace tamrix {
namespace engine {

ScanRequest::ScanRequest()
    : mailSize(0),
      memoryManager(nullptr),
      scanners(SCANNER_CONTENT),
      spamRate(0),
      answerId(0)
{
    scanners.set(SCANNER_VIRUS);
}

} // namespace engine
} // namespace tamrix

#include "SanitizerReport.h"

#include <algorithm>

namespace tamrix {
namespace sorvane {
namespace e2e {

namespace {

// A test's failure message, not the whole output of a daemon that may have
// reported the same race a thousand times.
constexpr std::size_t SANITIZER_REPORT_SHOWN_BYTES = 8 * 1024;

} // namespace

std::string sanitizerReport(const std::string& output)
{
    static const char* const MARKERS[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                                          "WARNING: ThreadSanitizer"};
    std::size_t first = std::string::npos;
    for (const char* marker : MARKERS)
        first = std::min(first, output.find(marker));
    if (first == std::string::npos)
        return std::string();
    const std::size_t lineEnd = output.rfind('\n', first);
    return output.substr(lineEnd == std::string::npos ? 0 : lineEnd + 1, SANITIZER_REPORT_SHOWN_BYTES);
}

} // namespace e2e
} // namespace sorvane
} // namespace tamrix

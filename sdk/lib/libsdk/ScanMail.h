// The scan of one mail over a seekable device for a request: an envelope
// line ("From " to its line end) is skipped, the rest is parsed as a MIME
// mail (every tolerance, nesting to 100), a request without recipients or
// chosen features wants all five, and the engine scans the mail with the
// memory manager of the host's callbacks (or the default one). On success
// the result handles are rebuilt; a failure is thrown and leaves them.
#pragma once

#include "libsdk/RequestHandle.h"

namespace tamrix {
namespace io {
class SeekableDevice;
} // namespace io

namespace sdk {

// Nesting of multipart and embedded-message parts that the parse splits.
constexpr unsigned int SCAN_NESTING_LIMIT = 100;

void scanMail(SvRequest_s& request, io::SeekableDevice& device);

} // namespace sdk
} // namespace tamrix

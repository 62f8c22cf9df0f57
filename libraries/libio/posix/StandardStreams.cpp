#include "libio/posix/StandardStreams.h"

#include "libio/InputStream.h"
#include "libio/OutputStream.h"
#include "libio/posix/DiskFile.h"

#include <unistd.h>

namespace tamrix {
namespace io {

namespace {

// Fixed, so that building the streams asks nothing of the descriptors: a
// process started with a standard descriptor closed must still start.
const std::size_t STREAM_BUFFER = 4096;

// Defined before the streams in this file, hence built before them.
DiskFile g_stdinFile(STDIN_FILENO, OpenMode(OPEN_READ));
DiskFile g_stdoutFile(STDOUT_FILENO, OPEN_WRITE | OPEN_APPEND);
DiskFile g_stderrFile(STDERR_FILENO, OPEN_WRITE | OPEN_APPEND);

} // namespace

InputStream g_stdin(g_stdinFile, STREAM_BUFFER);
OutputStream g_stdout(g_stdoutFile, STREAM_BUFFER);
OutputStream g_stderr(g_stderrFile, STREAM_BUFFER);

} // namespace io
} // namespace tamrix

// The process's standard input, output and error as streams over file
// devices on descriptors 0, 1 and 2. Built at start-up and never closed;
// output waits in the stream's buffer until the caller flushes.
#pragma once

namespace tamrix {
namespace io {

class InputStream;
class OutputStream;

extern InputStream g_stdin;
extern OutputStream g_stdout;
extern OutputStream g_stderr;

} // namespace io
} // namespace tamrix

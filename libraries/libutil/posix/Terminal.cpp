// The terminal's width for the help output: the column count of the window
// behind standard output, 80 when standard output is no terminal or the
// query reports no columns.
#include "libutil/Getopt.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace tamrix {
namespace util {

unsigned int Getopt::terminalWidth()
{
    struct winsize size = {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) < 0 || size.ws_col == 0)
        return DEFAULT_WIDTH;
    return size.ws_col;
}

} // namespace util
} // namespace tamrix

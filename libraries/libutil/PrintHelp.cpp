/*
 * Printing defers to the parser's help, with wrapping on and commands listed first.
 */
#include "libutil/PrintHelp.h"

#include "libutil/Getopt.h"

namespace tamrix {
namespace util {

void print_help::print(io::OutputStream& stream) const
{
    m_getopt.help(stream, HELP_WRAP | HELP_COMMANDS_FIRST, 0);
}

} // namespace util
} // namespace tamrix

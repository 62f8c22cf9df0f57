/*
 * Defines SIGNAL_ALL and the text names of the signals; the switch covers every enumerator, so the
 * failure is reached only by a value outside the enumeration.
 */
#include "libbase/Signal.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace base {

const Signals SIGNAL_ALL = HUP | INT | QUIT | USR1 | USR2 | TERM;

std::string toString(Signal signal)
{
    switch (signal) {
    case HUP:
        return "HUP";
    case INT:
        return "INT";
    case QUIT:
        return "QUIT";
    case KILL:
        return "KILL";
    case USR1:
        return "USR1";
    case USR2:
        return "USR2";
    case TERM:
        return "TERM";
    }
    TAMRIX_FAIL("invalid signal");
}

} // namespace base
} // namespace tamrix

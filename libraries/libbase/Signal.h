// The signals the process handles by name, as values 0 to 6 that can be
// combined into a 32-bit flag set, their text forms, and SIGNAL_ALL, every
// signal but KILL (which cannot be handled). toString of a value outside the
// enumeration is an assertion failure ("invalid signal").
#pragma once

#include "libbase/BitFlags.h"

#include <string>

namespace tamrix {
namespace base {

enum Signal {
    HUP = 0,
    INT = 1,
    QUIT = 2,
    KILL = 3,
    USR1 = 4,
    USR2 = 5,
    TERM = 6
};

typedef BitFlags<Signal, 32> Signals;

inline Signals operator|(Signal a, Signal b)
{
    Signals signals(a);
    signals.set(b);
    return signals;
}

// HUP, INT, QUIT, USR1, USR2 and TERM.
extern const Signals SIGNAL_ALL;

std::string toString(Signal signal);

} // namespace base
} // namespace tamrix

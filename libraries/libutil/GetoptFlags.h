// The switches of the command-line parser and of its help output, each a
// bit of a 32-bit flag set: parse flags (moving non-option words forward,
// bundled short letters, case-insensitive long names) and help flags
// (word-wrapped help texts, commands before the sections, hidden entries
// shown).
#pragma once

#include "libbase/BitFlags.h"

namespace tamrix {
namespace util {

enum GetoptFlag {
    GETOPT_PERMUTE = 0,     // 1: a non-option word is moved forward and parsing goes on
    GETOPT_BUNDLE = 1,      // 2: several short letters may share one dash
    GETOPT_IGNORE_CASE = 2  // 4: a long name is lower-cased before lookup
};

typedef base::BitFlags<GetoptFlag, 32> GetoptFlags;

inline GetoptFlags operator|(GetoptFlag a, GetoptFlag b)
{
    GetoptFlags flags(a);
    flags.set(b);
    return flags;
}

enum GetoptHelpFlag {
    HELP_WRAP = 0,           // 1: long help texts are wrapped into the help column
    HELP_COMMANDS_FIRST = 1, // 2: the commands block comes before the sections
    HELP_SHOW_HIDDEN = 2     // 4: hidden entries are printed too
};

typedef base::BitFlags<GetoptHelpFlag, 32> GetoptHelpFlags;

inline GetoptHelpFlags operator|(GetoptHelpFlag a, GetoptHelpFlag b)
{
    GetoptHelpFlags flags(a);
    flags.set(b);
    return flags;
}

} // namespace util
} // namespace tamrix

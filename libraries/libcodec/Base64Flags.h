// Options of the Base64 encoder and decoder, combined as a 32-bit flag set.
#pragma once

#include "libbase/BitFlags.h"

namespace tamrix {
namespace codec {

enum Base64Flags {
    IGNORE_WHITESPACE = 0, // decoder: skip white space between characters
    IGNORE_INVALID = 1,    // decoder: skip every character outside the alphabet
    NO_LINE_BREAKS = 2     // encoder: one line, no CR LF every 76 characters
};

using Base64FlagSet = base::BitFlags<Base64Flags, 32>;

inline Base64FlagSet operator|(Base64Flags a, Base64Flags b)
{
    Base64FlagSet flags(a);
    flags.set(b);
    return flags;
}

} // namespace codec
} // namespace tamrix

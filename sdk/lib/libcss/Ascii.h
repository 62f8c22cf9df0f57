// The CSS library reads bytes with the "C" locale's classes, whatever locale
// the host program set.
#pragma once

#include "libbase/Ascii.h"

namespace tamrix {
namespace css {
namespace ascii = base::ascii;
} // namespace css
} // namespace tamrix

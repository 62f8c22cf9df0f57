// Fuzz target for DateTime::parse. The first byte picks one of the patterns
// the system reads dates with, or says that the pattern comes from the input
// too (up to its first line feed); the rest is the text. Only DateTimeError
// may escape from parsing, and from printing what was read only the
// OutOfRangeException of a time %Q cannot express. A date read with one of the fixed patterns prints with it and
// reads back the same (for years of four digits).
#include "libbase/DateTime.h"
#include "libbase/DateTimeError.h"
#include "libbase/Timestamp.h"
#include "libdebug/Exception.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;
using namespace tamrix::base;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

const char* const PATTERNS[] = {
    "%a, %d %b %Y %H:%M:%S %z", // mail headers
    "%d %b %Y %H:%M:%S %Z",
    "%Y-%m-%d %H:%M:%S",
    "%Y%m%d%H%M%S",
    "%Y-%m-%dT%H:%M:%S.%f%z",
    "%s",
    "%q",
    "%d/%b/%Y:%H:%M:%S %z",
};
const std::size_t PATTERN_COUNT = sizeof(PATTERNS) / sizeof(PATTERNS[0]);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1024)
        return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string pattern;
    const std::size_t choice = data[0] % (PATTERN_COUNT + 1);
    const bool fixed = choice < PATTERN_COUNT;
    if (fixed) {
        pattern = PATTERNS[choice];
    } else {
        const std::size_t end = text.find('\n');
        if (end == std::string::npos)
            return 0;
        pattern = text.substr(0, end);
        text.erase(0, end + 1);
    }
    const DateTime defaults;
    DateTime parsed;
    try {
        parsed = DateTime::parse(text, pattern, defaults);
    } catch (const DateTimeError&) {
        return 0;
    }
    std::string printed;
    try {
        printed = parsed.format(pattern);
    } catch (const debug::OutOfRangeException&) {
        return 0; // %Q before 1601
    }
    // Years print without leading zeros, as strftime does: only four-digit
    // years keep their width in a pattern without separators.
    if (!fixed || parsed.year < 1000 || parsed.year > 9999)
        return 0;
    DateTime again;
    try {
        again = DateTime::parse(printed, pattern, defaults);
    } catch (const DateTimeError&) {
        __builtin_trap();
    }
    require(again.format(pattern) == printed);
    return 0;
}

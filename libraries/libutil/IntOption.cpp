/*
 * Reads a signed decimal 32-bit integer and checks it against an inclusive range fixed at
 * construction.
 */
#include "libutil/IntOption.h"

#include "libbase/Convert.h"
#include "libdebug/Exception.h"

#include <limits>

namespace tamrix {
namespace util {

// Delegates with the full int32 range, so only the conversion can fail.
IntOption::IntOption(const OptionHelp& help, std::int32_t defaultValue)
    : IntOption(help, std::numeric_limits<std::int32_t>::min(),
                std::numeric_limits<std::int32_t>::max(), defaultValue)
{
}

IntOption::IntOption(const OptionHelp& help, std::int32_t minimum, std::int32_t maximum,
                     std::int32_t defaultValue)
    : Option<std::int32_t>(help, defaultValue), m_minimum(minimum), m_maximum(maximum)
{
}

IntOption::~IntOption() = default;

unsigned int IntOption::parse(const char* const* args, unsigned int count)
{
    const std::string text = parameter(args, count);
    std::int32_t number;
    try {
        number = base::strtoi<std::int32_t>(text, 10);
    } catch (const debug::Exception&) {
        throw debug::Exception("Invalid argument", __FILE__, __LINE__);
    }
    // Both bounds are inclusive: with range 1 to 10, "10" is accepted, while "0" or "11" gives
    // "Invalid argument", the same message as a conversion failure.
    if (number < m_minimum || number > m_maximum)
        throw debug::Exception("Invalid argument", __FILE__, __LINE__);
    assign(number);
    return 1;
}

} // namespace util
} // namespace tamrix

/*
 * Implements the counted flag: each parse adds one to the value stored so far, which starts at 0.
 */
#include "libutil/CountOption.h"

namespace tamrix {
namespace util {

CountOption::CountOption(const OptionHelp& help) : Option<std::uint32_t>(help, 0) {}

CountOption::~CountOption() = default;

unsigned int CountOption::parse(const char* const*, unsigned int)
{
    assign(stored() + 1);
    return 0;
}

} // namespace util
} // namespace tamrix

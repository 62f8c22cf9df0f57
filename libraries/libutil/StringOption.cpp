/*
 * Stores the next entry as it is; an empty entry is accepted, because only a missing one fails.
 */
#include "libutil/StringOption.h"

namespace tamrix {
namespace util {

StringOption::StringOption(const OptionHelp& help, const std::string& defaultValue)
    : Option<std::string>(help, defaultValue)
{
}

StringOption::~StringOption() = default;

unsigned int StringOption::parse(const char* const* args, unsigned int count)
{
    assign(parameter(args, count));
    return 1;
}

} // namespace util
} // namespace tamrix

/*
 * Implements the flag: any short or long use sets true, except a long name starting with "no-",
 * which sets false; neither form consumes an argument entry.
 */
#include "libutil/BoolOption.h"

#include "libbase/StringTools.h"

namespace tamrix {
namespace util {

BoolOption::BoolOption(const OptionHelp& help, bool defaultValue) : Option<bool>(help, defaultValue)
{
}

BoolOption::~BoolOption() = default;

unsigned int BoolOption::parseLong(const std::string& name, const char* const*, unsigned int)
{
    // "--color" assigns true, "--no-color" assigns false.
    assign(!(name.size() > 2 && base::startsWith(name, "no-")));
    return 0;
}

unsigned int BoolOption::parse(const char* const*, unsigned int)
{
    assign(true);
    return 0;
}

} // namespace util
} // namespace tamrix

/*
 * The constructor copies the help text and parameter names. Both name-aware entry points ignore
 * the name and defer to parse.
 */
#include "libutil/OptionBase.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace util {

OptionBase::OptionBase(const OptionHelp& help)
    : m_help(help.help()), m_parameters(help.parameters())
{
}

OptionBase::~OptionBase() = default;

unsigned int OptionBase::parseLong(const std::string&, const char* const* args, unsigned int count)
{
    return parse(args, count);
}

unsigned int OptionBase::parseShort(char, const char* const* args, unsigned int count)
{
    return parse(args, count);
}

// When count is zero, args is never read; otherwise the first entry must not be null.
std::string OptionBase::parameter(const char* const* args, unsigned int count)
{
    if (count == 0)
        throw debug::Exception("Missing parameter", __FILE__, __LINE__);
    TAMRIX_ASSERT(args[0] != 0);
    return args[0];
}

} // namespace util
} // namespace tamrix

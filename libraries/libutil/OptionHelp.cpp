/*
 * Constructors only: help text with zero, one or two parameter names, kept in the order given. The
 * char-pointer form lets a string literal convert implicitly.
 */
#include "libutil/OptionHelp.h"

namespace tamrix {
namespace util {

OptionHelp::OptionHelp(const char* text) : m_help(text) {}

OptionHelp::OptionHelp(const std::string& text) : m_help(text) {}

OptionHelp::OptionHelp(const std::string& text, const std::string& parameter)
    : m_help(text), m_parameters{parameter}
{
}

OptionHelp::OptionHelp(const std::string& text, const std::string& first,
                       const std::string& second)
    : m_help(text), m_parameters{first, second}
{
}

} // namespace util
} // namespace tamrix

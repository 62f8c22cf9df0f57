/*
 * Builds the lookup failure as an invalid-argument exception whose message is the entry's name
 * text after a fixed prefix.
 */
#include "libbase/UndefinedVariable.h"

namespace tamrix {
namespace base {

UndefinedVariable::UndefinedVariable(const std::string& name, const char* file, unsigned int line)
    : debug::InvalidArgumentException("Undefined variable: " + name, file, line)
{
}

} // namespace base
} // namespace tamrix

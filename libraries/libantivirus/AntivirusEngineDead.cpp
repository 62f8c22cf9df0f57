/*
 * Defines the exception for a daemon that stayed silent past the socket deadline. It passes
 * message, file and line to debug::Exception and reports that base's text.
 */
#include "libantivirus/AntivirusEngineDead.h"

namespace tamrix {
namespace antivirus {

AntivirusEngineDead::AntivirusEngineDead(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

AntivirusEngineDead::~AntivirusEngineDead() = default;

const char* AntivirusEngineDead::what() const noexcept
{
    return debug::Exception::what();
}

} // namespace antivirus
} // namespace tamrix

/*
 * Defines the exception for a failed exchange with the antivirus daemon. It passes message, file
 * and line to debug::Exception and reports that base's text.
 */
#include "libantivirus/AntivirusException.h"

namespace tamrix {
namespace antivirus {

AntivirusException::AntivirusException(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

AntivirusException::~AntivirusException() = default;

const char* AntivirusException::what() const noexcept
{
    return debug::Exception::what();
}

} // namespace antivirus
} // namespace tamrix

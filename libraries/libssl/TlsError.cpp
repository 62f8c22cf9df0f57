/*
 * Builds the TLS exception, normalising the text's white space before debug::Exception stores it.
 */
#include "libssl/TlsError.h"

#include "libbase/StringTools.h"

namespace tamrix {
namespace ssl {

TlsError::TlsError(const std::string& text, const char* file, unsigned int line)
    : debug::Exception(base::normalizeSpace(text), file, line)
{
}

TlsError::~TlsError() = default;

} // namespace ssl
} // namespace tamrix

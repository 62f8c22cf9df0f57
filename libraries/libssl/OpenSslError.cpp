/*
 * Turns one OpenSSL error-queue entry into a colon-separated message; the library and reason texts
 * are looked up once, when the entry is built. A static object initialises the OpenSSL library
 * when the program loads.
 */
#include "libssl/OpenSslError.h"

#include "libbase/Convert.h"
#include "libssl/SslLibrary.h"

#include <openssl/err.h>

namespace tamrix {
namespace ssl {

namespace {

struct SslInit {
    SslInit() { SslLibrary::init(); }
} s_sslInit;

void appendText(std::string& text, const char* part)
{
    // An empty text prints as "unknown" too, so no field of the message is left blank.
    text += part != nullptr && *part != '\0' ? part : "unknown";
}

} // namespace

OpenSslError::OpenSslError(unsigned long code_, const char* file_, int line_, const char* function_)
    : code(code_),
      file(file_),
      line(line_),
      library(ERR_lib_error_string(code_)),
      function(function_),
      reason(ERR_reason_error_string(code_))
{
}

void OpenSslError::appendMessage(std::string& text) const
{
    appendText(text, library);
    text += ':';
    appendText(text, file);
    text += ':';
    text += base::itostr<int>(line, 10, 0);
    text += ':';
    appendText(text, function);
    text += ':';
    appendText(text, reason);
}

} // namespace ssl
} // namespace tamrix

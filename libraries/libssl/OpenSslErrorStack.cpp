/*
 * Drains the calling thread's OpenSSL error queue into a vector when built, and formats the
 * drained entries into one TlsError carrying the location the caller passes.
 */
#include "libssl/OpenSslErrorStack.h"

#include <openssl/err.h>

namespace tamrix {
namespace ssl {

OpenSslErrorStack::OpenSslErrorStack()
{
    for (;;) {
        const char* file = nullptr;
        const char* function = nullptr;
        int line = 0;
        // Each call removes the oldest entry; a code of 0 means the queue is empty and ends the
        // loop.
        const unsigned long code = ERR_get_error_all(&file, &line, &function, nullptr, nullptr);
        if (code == 0)
            break;
        m_errors.push_back(OpenSslError(code, file, line, function));
    }
}

void OpenSslErrorStack::clear()
{
    ERR_clear_error();
}

TlsError OpenSslErrorStack::toTlsError(const char* file, unsigned int line) const
{
    if (m_errors.empty())
        return TlsError("success", file, line);
    std::string text;
    if (m_errors.size() == 1) {
        m_errors.front().appendMessage(text);
        return TlsError(text, file, line);
    }
    // Two or more entries give the header, then each entry on its own line, then a final newline.
    text = "OpenSSL error stack:";
    for (const OpenSslError& error : m_errors) {
        text += '\n';
        error.appendMessage(text);
    }
    text += '\n';
    return TlsError(text, file, line);
}

} // namespace ssl
} // namespace tamrix

/*
 * Classifies a failed SSL call through SSL_get_error at construction and rewrites OpenSSL 3's
 * unexpected-EOF protocol error into a peer close. validate then either returns so the caller can
 * retry, or throws. The thrown error prefers the queued OpenSSL entries, which are read only for
 * protocol and system errors; otherwise it names the function, the fixed text and the numeric
 * code.
 */
#include "libssl/OpenSslReturnError.h"

#include "libbase/Convert.h"
#include "libssl/OpenSslErrorStack.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <string>

namespace tamrix {
namespace ssl {

namespace {

// The result picks the system-error text: a zero result reads as the peer closing, any other as a
// failed socket call.
const char* codeText(int code, int result)
{
    switch (code) {
    case SSL_ERROR_NONE:
        return "success";
    case SSL_ERROR_SSL:
        return "TLS/SSL protocol error";
    case SSL_ERROR_WANT_READ:
        return "read would block";
    case SSL_ERROR_WANT_WRITE:
        return "write would block";
    case SSL_ERROR_WANT_X509_LOOKUP:
        return "retry certificate lookup";
    case SSL_ERROR_SYSCALL:
        return result != 0 ? "socket I/O error" : "connection closed by peer";
    case SSL_ERROR_ZERO_RETURN:
        return "TLS/SSL connection closed";
    case SSL_ERROR_WANT_CONNECT:
        return "connect would block";
    case SSL_ERROR_WANT_ACCEPT:
        return "accept would block";
    default:
        return "unknown error";
    }
}

// The queue holds nothing but OpenSSL 3's report of a TCP end without a
// close notification.
bool queueHoldsOnlyUnexpectedEof()
{
#ifdef SSL_R_UNEXPECTED_EOF_WHILE_READING
    // There is exactly one entry when the oldest and newest are the same nonzero code.
    const unsigned long first = ERR_peek_error();
    const unsigned long last = ERR_peek_last_error();
    return first != 0 && first == last && ERR_GET_LIB(first) == ERR_LIB_SSL &&
           ERR_GET_REASON(first) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
#else
    // Headers without this reason code leave a protocol error as it is.
    return false;
#endif
}

} // namespace

OpenSslReturnError::OpenSslReturnError(const SSL* ssl, const char* function_, int result_)
    : function(function_),
      result(result_),
      code(SSL_get_error(ssl, result_)),
      text(codeText(code, result_)),
      checkQueue(code == SSL_ERROR_SSL || code == SSL_ERROR_SYSCALL),
      m_unexpectedEof(false)
{
    // The entry is cleared so that validate finds an empty queue and falls back to this object's
    // own text. The text is chosen as for result 0, giving "connection closed by peer" whatever
    // the call returned. checkQueue keeps its value from the original protocol code.
    if (code == SSL_ERROR_SSL && queueHoldsOnlyUnexpectedEof()) {
        ERR_clear_error();
        code = SSL_ERROR_SYSCALL;
        text = codeText(code, 0);
        m_unexpectedEof = true;
    }
}

void OpenSslReturnError::validate(const OpenSslErrorCodes& allowed) const
{
    // The cast relies on the flag numbers equalling SSL_get_error's codes. Example: with WANT_READ
    // | WANT_WRITE allowed, a read that would block returns, while ZERO_RETURN throws.
    if (allowed.isSet(static_cast<OpenSslErrorCode>(code)))
        return;
    if (checkQueue) {
        const OpenSslErrorStack stack;
        if (!stack.empty())
            throw stack.toTlsError(__FILE__, __LINE__);
    }
    throw toTlsError(__FILE__, __LINE__);
}

bool OpenSslReturnError::closedByPeer() const
{
    // A zero result under a system error is a plain end of file; the rewritten unexpected EOF
    // counts whatever the result was.
    return code == SSL_ERROR_SYSCALL && (result == 0 || m_unexpectedEof);
}

TlsError OpenSslReturnError::toTlsError(const char* file, unsigned int line) const
{
    std::string message = function != nullptr ? function : "unknown";
    message += ':';
    message += text != nullptr ? text : "unknown";
    message += " (";
    message += base::itostr<int>(code, 10, 0);
    message += ')';
    return TlsError(message, file, line);
}

} // namespace ssl
} // namespace tamrix

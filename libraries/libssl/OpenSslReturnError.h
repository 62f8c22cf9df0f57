// The classification of one failed OpenSSL call on a TLS connection
// (SSL_connect, SSL_accept, SSL_do_handshake, SSL_read, SSL_write,
// SSL_peek): the function's name, its result, SSL_get_error's code and the
// code's fixed text. validate() returns when the caller may wait and retry
// and throws the TlsError of the failure otherwise: the queued OpenSSL
// errors for protocol and system errors when there are any, else
// "<function>:<text> (<code>)".
//
// A peer that closes the TCP connection without a close notification is
// reported by OpenSSL 3 as a protocol error ("unexpected eof while
// reading"); it is classified as OpenSSL's system error with no queued
// error, "connection closed by peer", and closedByPeer() tells a reader
// that the stream has ended.
#pragma once

#include "libssl/OpenSslErrorCode.h"
#include "libssl/TlsError.h"

#include <openssl/types.h>

namespace tamrix {
namespace ssl {

class OpenSslReturnError {
public:
    // Must be built right after the failed call, before any other OpenSSL
    // call of the thread.
    OpenSslReturnError(const SSL* ssl, const char* function, int result);

    // Returns if the code is in allowed; throws otherwise.
    void validate(const OpenSslErrorCodes& allowed) const;

    // True when the peer ended the connection without a TLS error.
    bool closedByPeer() const;

    TlsError toTlsError(const char* file, unsigned int line) const;

    const char* function;
    int result;
    int code;
    const char* text;
    bool checkQueue;

private:
    bool m_unexpectedEof;
};

} // namespace ssl
} // namespace tamrix

// The OpenSSL errors queued for the calling thread, oldest first. Building
// the stack takes them out of the queue; toTlsError turns them into the
// TlsError a caller throws: "success" for none, the one entry's text alone,
// or "OpenSSL error stack:" followed by every entry. Callers clear the queue
// before each OpenSSL call so that what they read afterwards belongs to it.
#pragma once

#include "libssl/OpenSslError.h"
#include "libssl/TlsError.h"

#include <vector>

namespace tamrix {
namespace ssl {

class OpenSslErrorStack {
public:
    OpenSslErrorStack();

    // Empties the calling thread's queue.
    static void clear();

    bool empty() const { return m_errors.empty(); }
    const std::vector<OpenSslError>& errors() const { return m_errors; }

    TlsError toTlsError(const char* file, unsigned int line) const;

private:
    std::vector<OpenSslError> m_errors;
};

} // namespace ssl
} // namespace tamrix

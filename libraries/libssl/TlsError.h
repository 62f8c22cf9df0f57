// The one exception class of every TLS failure: OpenSSL's errors, refused
// certificates, failed handshakes. Given a text, which may span several
// lines (OpenSSL's error stack); its white space is normalised, so the
// message is always one line.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace ssl {

class TlsError : public debug::Exception {
public:
    TlsError(const std::string& text, const char* file, unsigned int line);
    ~TlsError() override;
};

} // namespace ssl
} // namespace tamrix

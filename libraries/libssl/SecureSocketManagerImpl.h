// The state of one TLS context manager: its settings, its trust store, the
// OpenSSL context, the pass phrase once it was asked for, and the
// decorators laid around every new TLS socket. password_callback is the
// context's OpenSSL pass-phrase callback (the user data is the
// implementation); it never lets an exception into OpenSSL and answers -1
// on any failure.
#pragma once

#include "libbase/Maybe.h"
#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libssl/SecureSocketConfig.h"

#include <openssl/types.h>

#include <string>
#include <vector>

namespace tamrix {
namespace ssl {

class CertificateStore;
class SecureSocketDecorator;

class SecureSocketManagerImpl {
public:
    SecureSocketManagerImpl(const SecureSocketConfig& config, base::SharedPtr<CertificateStore> store);
    ~SecureSocketManagerImpl();
    SecureSocketManagerImpl(const SecureSocketManagerImpl&) = delete;
    SecureSocketManagerImpl& operator=(const SecureSocketManagerImpl&) = delete;

    // The pass phrase, asked on the controlling terminal the first time
    // (twice, compared, when verify is set). Throws TlsError when it cannot
    // be read.
    std::string askPassword(bool verify);

    static int password_callback(char* buffer, int bufferSize, int rwflag, void* userdata);

    SecureSocketConfig config;
    base::SharedPtr<CertificateStore> certificateStore;
    base::UniquePtr<SSL_CTX> context;
    base::Maybe<std::string> passphrase;
    std::vector<base::SharedPtr<SecureSocketDecorator>> decorators;
};

} // namespace ssl
} // namespace tamrix

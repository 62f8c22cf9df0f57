// Start-up of OpenSSL's TLS part: loads the TLS and crypto error texts and
// initialises the library once per process, during static initialisation.
// Every source file of this library that talks to OpenSSL calls init() from
// its own static initialiser, which ties the set-up object into the
// program. OpenSSL 3 locks its shared state itself, so nothing else is
// needed for use from several threads.
#pragma once

namespace tamrix {
namespace ssl {

class SslLibrary {
public:
    // Does nothing; referring to it is what matters.
    static void init();

private:
    SslLibrary();
    ~SslLibrary();
    SslLibrary(const SslLibrary&) = delete;
    SslLibrary& operator=(const SslLibrary&) = delete;

    static SslLibrary s_instance;
};

} // namespace ssl
} // namespace tamrix

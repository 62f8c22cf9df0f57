// The process-wide set-up of OpenSSL's libcrypto, made by one static object
// before main. OpenSSL 3 locks its shared state itself and cleans up at
// exit, so what is left to do is loading the error texts that exception
// messages quote. init() does nothing; calling it pulls the set-up object
// into a program.
#pragma once

namespace tamrix {
namespace codec {

class CryptoLibrary {
public:
    static void init();

private:
    CryptoLibrary();
    ~CryptoLibrary();
    CryptoLibrary(const CryptoLibrary&) = delete;
    CryptoLibrary& operator=(const CryptoLibrary&) = delete;

    static CryptoLibrary s_instance;
};

} // namespace codec
} // namespace tamrix

// The negotiated cipher of a TLS connection as plain values: OpenSSL's
// name, the protocol text, the secret bits and the algorithm bits. A
// default Cipher describes "no cipher": "(NONE)", "(NONE)", 0, 0.
#pragma once

#include <string>

namespace tamrix {
namespace ssl {

class Cipher {
public:
    Cipher();

    void swap(Cipher& other);

    std::string name;
    std::string version;
    int bits;
    int algorithmBits;
};

inline void swap(Cipher& a, Cipher& b)
{
    a.swap(b);
}

} // namespace ssl
} // namespace tamrix

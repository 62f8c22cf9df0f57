/*
 * Forwards seeding and byte requests to OpenSSL's random generator, splitting large lengths into
 * pieces that fit its int length parameter. The constructor only pulls the library set-up into the
 * program.
 */
#include "libcodec/CryptoRandom.h"

#include "libcodec/CryptoLibrary.h"
#include "libcodec/OpenSslError.h"
#include "libdebug/Exception.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace tamrix {
namespace codec {

CryptoRandom::CryptoRandom()
{
    CryptoLibrary::init();
}

bool CryptoRandom::isSeeded() const
{
    return RAND_status() == 1;
}

std::size_t CryptoRandom::write(const void* data, std::size_t length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t done = 0; done < length;) {
        // A request of INT_MAX + 10 bytes becomes one call of INT_MAX bytes and one of 10.
        const int n = static_cast<int>(std::min<std::size_t>(length - done, INT_MAX));
        RAND_seed(bytes + done, n);
        done += static_cast<std::size_t>(n);
    }
    return length;
}

std::size_t CryptoRandom::read(void* buffer, std::size_t length)
{
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    for (std::size_t done = 0; done < length;) {
        const int n = static_cast<int>(std::min<std::size_t>(length - done, INT_MAX));
        // A failed piece throws at once, and the pieces before it are already filled.
        if (RAND_bytes(bytes + done, n) != 1)
            throw debug::Exception(openSslErrorQueue(), __FILE__, __LINE__);
        done += static_cast<std::size_t>(n);
    }
    return length;
}

std::uint8_t CryptoRandom::get()
{
    std::uint8_t byte;
    read(&byte, 1);
    return byte;
}

} // namespace codec
} // namespace tamrix

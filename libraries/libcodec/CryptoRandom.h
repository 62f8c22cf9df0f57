// The cryptographic random source: OpenSSL's random generator. Keeps no
// state of its own; used through base::Singleton<codec::CryptoRandom>. A
// failure to deliver throws debug::Exception with OpenSSL's printed error
// queue.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrix {
namespace codec {

class CryptoRandom {
public:
    CryptoRandom();

    // Whether the generator has enough entropy.
    bool isSeeded() const;
    // Mixes the data into the generator; returns the length.
    std::size_t write(const void* data, std::size_t length);
    // Fills the buffer; returns the length.
    std::size_t read(void* buffer, std::size_t length);
    std::uint8_t get();
};

} // namespace codec
} // namespace tamrix

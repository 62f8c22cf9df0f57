// Blowfish in 64-bit CFB mode over OpenSSL: a key schedule, the 8-byte
// feedback block and the position in it. Every stream starts from an
// all-zero initialisation vector, as the peers of the system expect; reset
// returns to it. Output has the length of the input.
#pragma once

#include "libbase/UniquePtr.h"

#include <cstddef>

namespace tamrix {
namespace codec {

class BlowfishImpl {
public:
    // OpenSSL uses at most 72 key bytes. An empty key is an assertion failure.
    BlowfishImpl(const void* key, std::size_t keyLength);
    ~BlowfishImpl();
    BlowfishImpl(const BlowfishImpl&) = delete;
    BlowfishImpl& operator=(const BlowfishImpl&) = delete;

    void reset();
    void encrypt(const unsigned char* input, unsigned char* output, std::size_t length);
    void decrypt(const unsigned char* input, unsigned char* output, std::size_t length);

private:
    struct KeySchedule;

    base::UniquePtr<KeySchedule> m_schedule;
    unsigned char m_feedback[8];
    int m_position;
};

} // namespace codec
} // namespace tamrix

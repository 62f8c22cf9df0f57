// CRC-32 of ISO-HDLC (Ethernet, zlib, PNG): reflected polynomial 0xEDB88320,
// register preset to all ones, result inverted. finish writes the value
// least significant byte first and leaves the register as it is, so the
// message may go on; with less than 4 bytes of room it writes nothing and
// returns 0.
#pragma once

#include "libcodec/Digest.h"

#include <cstdint>

namespace tamrix {
namespace codec {

class Crc32 : public Digest {
public:
    Crc32();
    ~Crc32() override;

    void reset() override;
    void consume(const void* data, std::size_t length) override;
    void consume(std::uint8_t byte);
    std::size_t finish(void* output, std::size_t outputSize) override;
    std::size_t blockSize() const override { return 4; }
    std::size_t digestSize() const override { return 4; }

    // The CRC of what was consumed so far.
    std::uint32_t getValue() const { return ~m_register; }

private:
    std::uint32_t m_register;
};

} // namespace codec
} // namespace tamrix

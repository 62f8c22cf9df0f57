// A device over another device that decodes what is read from it with one
// codec and encodes what is written to it with another (transfer encodings,
// the enciphered connection and cache file). flush first lets the write
// codec close what it holds back when it is not done (Base64 padding,
// pending escapes); destruction flushes and drops any failure, so callers
// that need to know flush first. Malformed data arrives as io::IoException
// with the codec's message; inner-device failures pass unchanged.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libio/Device.h"

namespace tamrix {
namespace codec {
class Codec;
}

namespace io {

class CodecDevice : public Device {
public:
    // The first codec serves read, the second write. References are held
    // without ownership: the caller keeps those objects alive.
    CodecDevice(base::SharedPtr<Device> device, base::SharedPtr<codec::Codec> readCodec,
                base::SharedPtr<codec::Codec> writeCodec);
    CodecDevice(Device& device, base::SharedPtr<codec::Codec> readCodec, base::SharedPtr<codec::Codec> writeCodec);
    CodecDevice(base::SharedPtr<Device> device, codec::Codec& readCodec, codec::Codec& writeCodec);
    CodecDevice(Device& device, codec::Codec& readCodec, codec::Codec& writeCodec);
    ~CodecDevice() override;
    CodecDevice(const CodecDevice&) = delete;
    CodecDevice& operator=(const CodecDevice&) = delete;

    // Returns 0 at the end of the decoded data.
    std::size_t read(void* buffer, std::size_t size) override;
    // Takes what fits into the encoder's input room and writes all it
    // produced to the inner device; the count may be short.
    std::size_t write(const void* data, std::size_t size) override;
    void flush() override;
    std::size_t blockSize() const override;

private:
    class Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace io
} // namespace tamrix

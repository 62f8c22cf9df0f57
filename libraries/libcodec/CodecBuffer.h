// One direction of a codec device: an input buffer that collects bytes for
// a codec and an output buffer that holds what the codec produced until it
// is taken. Malformed input met by the codec is thrown as io::IoException
// with the codec's message; other failures pass unchanged.
#pragma once

#include "libbase/SharedPtr.h"

#include <cstddef>
#include <vector>

namespace tamrix {
namespace codec {
class Codec;
}

namespace io {

class CodecBuffer {
public:
    // Each buffer holds the larger of sizeHint and the codec's minimum.
    CodecBuffer(base::SharedPtr<codec::Codec> codec, std::size_t sizeHint);
    ~CodecBuffer();

    // Where new input goes, and how much fits there.
    unsigned char* inputBuffer() { return m_input.data() + m_inputCount; }
    std::size_t inputSpace() const { return m_input.size() - m_inputCount; }
    // The produced bytes waiting to be taken.
    const unsigned char* outputBuffer() const { return m_output.data(); }
    std::size_t outputSpace() const { return m_outputCount; }
    // The codec's answer to its last call.
    bool done() const { return m_done; }

    // n new bytes were placed at inputBuffer(): runs the codec over all
    // held input into the free output room.
    void mark(std::size_t n, bool final);
    // n bytes were taken from outputBuffer().
    void flush(std::size_t n);

private:
    base::SharedPtr<codec::Codec> m_codec;
    std::vector<unsigned char> m_input;
    std::size_t m_inputCount;
    std::vector<unsigned char> m_output;
    std::size_t m_outputCount;
    bool m_done;
};

} // namespace io
} // namespace tamrix

/*
 * Keeps one codec's pending input and produced output in two fixed-size vectors. The caller writes
 * bytes at inputBuffer and calls mark, which runs the codec over all held input; it reads from
 * outputBuffer and calls flush with what it took. Input the codec left is moved to the front, so
 * the next mark offers it again ahead of new bytes.
 */
#include "libcodec/CodecBuffer.h"

#include "libcodec/Codec.h"
#include "libcodec/InvalidCodecInput.h"
#include "libdebug/Assert.h"
#include "libio/IoException.h"

#include <algorithm>
#include <cstring>

namespace tamrix {
namespace io {

CodecBuffer::CodecBuffer(base::SharedPtr<codec::Codec> codec, std::size_t sizeHint)
    : m_codec(codec),
      m_input(std::max(sizeHint, codec->minInputSize()), 0),
      m_inputCount(0),
      m_output(std::max(sizeHint, codec->minOutputSize()), 0),
      m_outputCount(0),
      m_done(false)
{
}

CodecBuffer::~CodecBuffer() = default;

void CodecBuffer::mark(std::size_t n, bool final)
{
    TAMRIX_ASSERT(n <= inputSpace());
    m_inputCount += n;
    const void* in = m_input.data();
    std::size_t inLength = m_inputCount;
    void* out = m_output.data() + m_outputCount;
    const std::size_t room = m_output.size() - m_outputCount;
    std::size_t outLength = room;
    // What the codec got through before a failure is kept as well.
    auto account = [&]() {
        // memmove because the ranges may overlap: with 10 bytes held and 7 consumed, the last 3
        // move to offset 0.
        std::memmove(m_input.data(), in, inLength);
        m_inputCount = inLength;
        m_outputCount += room - outLength;
    };
    try {
        m_done = m_codec->consume(&in, &inLength, &out, &outLength, final);
    } catch (const codec::InvalidCodecInput&) {
        account();
        debug::rethrow<IoException>();
    } catch (...) {
        account();
        throw;
    }
    account();
}

void CodecBuffer::flush(std::size_t n)
{
    TAMRIX_ASSERT(n <= outputSpace());
    m_outputCount -= n;
    // Keeps the produced bytes contiguous from the start, so outputBuffer always points at the
    // oldest untaken byte.
    std::memmove(m_output.data(), m_output.data() + n, m_outputCount);
}

} // namespace io
} // namespace tamrix

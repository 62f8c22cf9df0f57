/*
 * Decodes reads and encodes writes over an inner device, each direction through its own
 * CodecBuffer sized from the inner block size. read pulls raw blocks until the read codec has
 * output to hand over, and records the inner end of data in endOfInput. write feeds the write
 * codec and pushes all it produced to the inner device at once. flush makes final calls to the
 * write codec until it is done and drained, then flushes the inner device.
 */
#include "libcodec/CodecDevice.h"

#include "libcodec/Codec.h"
#include "libcodec/CodecBuffer.h"
#include "libdebug/Assert.h"
#include "libio/Copy.h"

#include <algorithm>
#include <cstring>

namespace tamrix {
namespace io {

class CodecDevice::Implementation {
public:
    Implementation(base::SharedPtr<Device> d, base::SharedPtr<codec::Codec> readCodec,
                   base::SharedPtr<codec::Codec> writeCodec)
        : device(d), m_in(readCodec, d->blockSize()), m_out(writeCodec, d->blockSize()), endOfInput(false)
    {
    }

    std::size_t read(void* buffer, std::size_t size)
    {
        // Loops until decoded bytes are waiting; a codec still holding a partial group produces
        // nothing and takes another pass with more input.
        while (m_in.outputSpace() == 0) {
            if (endOfInput) {
                // A codec that produces more than its input (an encoder on
                // the read side) may need further final calls for the rest.
                if (m_in.done())
                    break;
                // A final call with no new input lets the codec emit what it held back; if that
                // yields nothing, the loop ends and read returns 0.
                m_in.mark(0, true);
                if (m_in.outputSpace() == 0)
                    break;
                continue;
            }
            const std::size_t n = device->read(m_in.inputBuffer(), m_in.inputSpace());
            if (n == 0)
                endOfInput = true;
            // On the pass that meets end of data, the empty mark is already made with final set,
            // so the codec closes its last group here.
            m_in.mark(n, endOfInput);
        }
        TAMRIX_ASSERT(m_in.done() || m_in.outputSpace() > 0);
        // Hands out at most what is waiting; the rest stays for the next read.
        const std::size_t n = std::min(size, m_in.outputSpace());
        std::memcpy(buffer, m_in.outputBuffer(), n);
        m_in.flush(n);
        return n;
    }

    std::size_t write(const void* data, std::size_t size)
    {
        TAMRIX_ASSERT(m_out.inputSpace() > 0);
        // Takes at most the encoder's free input room, so a caller offering more than fits gets a
        // short count back.
        const std::size_t n = std::min(size, m_out.inputSpace());
        std::memcpy(m_out.inputBuffer(), data, n);
        // Never final here: the encoder may keep a partial group until flush.
        m_out.mark(n, false);
        drain();
        return n;
    }

    void flush()
    {
        for (;;) {
            // Finished only when the encoder is done and every produced byte has reached the inner
            // device.
            if (m_out.done() && m_out.outputSpace() == 0) {
                device->flush();
                return;
            }
            if (!m_out.done()) {
                m_out.mark(0, true);
                // A final call that neither finishes nor produces would
                // repeat for ever.
                TAMRIX_ASSERT(m_out.done() || m_out.outputSpace() > 0);
                // By the assertion, nothing produced means the codec is done, so going round
                // reaches the exit check at the top.
                if (m_out.outputSpace() == 0)
                    continue;
            }
            drain();
        }
    }

    // Hands everything the encoder produced to the inner device; a device
    // that takes nothing is an IoException rather than an endless loop.
    void drain()
    {
        copy(m_out.outputBuffer(), m_out.outputSpace(), *device);
        // Everything produced counts as taken once copy returns.
        m_out.flush(m_out.outputSpace());
    }

    base::SharedPtr<Device> device;
    CodecBuffer m_in;
    CodecBuffer m_out;
    bool endOfInput;
};

CodecDevice::CodecDevice(base::SharedPtr<Device> device, base::SharedPtr<codec::Codec> readCodec,
                         base::SharedPtr<codec::Codec> writeCodec)
    : Device(device->openMode()), m_impl(new Implementation(device, readCodec, writeCodec))
{
}

CodecDevice::CodecDevice(Device& device, base::SharedPtr<codec::Codec> readCodec,
                         base::SharedPtr<codec::Codec> writeCodec)
    : CodecDevice(base::fake_shared(device), readCodec, writeCodec)
{
}

CodecDevice::CodecDevice(base::SharedPtr<Device> device, codec::Codec& readCodec, codec::Codec& writeCodec)
    : CodecDevice(device, base::fake_shared(readCodec), base::fake_shared(writeCodec))
{
}

CodecDevice::CodecDevice(Device& device, codec::Codec& readCodec, codec::Codec& writeCodec)
    : CodecDevice(base::fake_shared(device), base::fake_shared(readCodec), base::fake_shared(writeCodec))
{
}

CodecDevice::~CodecDevice()
{
    try {
        // Failures are dropped, since an exception leaving a destructor would end the program.
        flush();
    } catch (...) {
    }
}

std::size_t CodecDevice::read(void* buffer, std::size_t size)
{
    return m_impl->read(buffer, size);
}

std::size_t CodecDevice::write(const void* data, std::size_t size)
{
    return m_impl->write(data, size);
}

void CodecDevice::flush()
{
    m_impl->flush();
}

std::size_t CodecDevice::blockSize() const
{
    return m_impl->device->blockSize();
}

} // namespace io
} // namespace tamrix

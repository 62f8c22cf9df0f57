/*
 * Binds a string device to the member m_text, and an output stream with a 128-byte buffer to that
 * device; text reaches m_text only as the stream flushes.
 */
#include "libio/StringStream.h"

namespace tamrix {
namespace io {

namespace {

const std::size_t STREAM_BUFFER = 128;

} // namespace

StringStream::StringStream()
    : m_device(m_text, OpenMode(OPEN_WRITE)), m_stream(m_device, STREAM_BUFFER)
{
}

StringStream::~StringStream() = default;

const std::string& StringStream::str() const
{
    m_stream.flush();
    return m_text;
}

void StringStream::clear()
{
    m_stream.reset(0);
    m_device.seek(0, FROM_BEGIN);
    // With the position at 0, truncating leaves the text empty.
    m_device.truncate();
}

} // namespace io
} // namespace tamrix

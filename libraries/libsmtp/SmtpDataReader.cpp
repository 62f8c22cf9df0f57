#include "libsmtp/SmtpDataReader.h"

#include "libio/InputStream.h"
#include "libio/IoException.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tamrix {
namespace smtp {

namespace {

// The state after a byte that is passed on.
SmtpDataReader::State after(SmtpDataReader::State state, int c)
{
    if (c == '\r')
        return SmtpDataReader::DATA_CR;
    if (c == '\n' && state == SmtpDataReader::DATA_CR)
        return SmtpDataReader::DATA_LINE_START;
    return SmtpDataReader::DATA_TEXT;
}

} // namespace

SmtpDataReader::SmtpDataReader(io::InputStream& stream)
    : m_stream(stream), m_state(DATA_LINE_START), m_eof(false)
{
}

std::size_t SmtpDataReader::read(char* buffer, std::size_t capacity)
{
    std::size_t count = 0;
    while (count < capacity && m_state != DATA_END) {
        if (m_state == DATA_TEXT && m_stream.unread() != 0 && m_stream.peek() != '\r') {
            // Inside a line everything up to the next CR is content as it
            // came: copied in one piece from what is buffered, the CR left
            // for the byte-wise steps below.
            const std::int64_t start = m_stream.tell();
            char* const piece = buffer + count;
            std::size_t n = m_stream.read(piece, std::min(capacity - count, m_stream.unread()));
            if (const void* cr = std::memchr(piece, '\r', n)) {
                n = static_cast<std::size_t>(static_cast<const char*>(cr) - piece);
                m_stream.rewind(start + static_cast<std::int64_t>(n));
            }
            count += n;
            continue;
        }
        if (m_state == DATA_DOT_CR) {
            // A line of one dot ends the data only with CR LF; otherwise the
            // CR held back is content and the byte after it is read anew.
            const int next = m_stream.peek();
            if (next < 0) {
                m_eof = true;
                throw io::IoException("Premature EOF", __FILE__, __LINE__);
            }
            if (next == '\n') {
                m_stream.get();
                m_state = DATA_END;
                break;
            }
            buffer[count++] = '\r';
            m_state = DATA_CR;
            continue;
        }
        const int c = m_stream.get();
        if (c < 0) {
            m_eof = true;
            throw io::IoException("Premature EOF", __FILE__, __LINE__);
        }
        if (m_state == DATA_LINE_START && c == '.') {
            m_state = DATA_DOT;
            continue;
        }
        if (m_state == DATA_DOT && c == '\r') {
            m_state = DATA_DOT_CR;
            continue;
        }
        buffer[count++] = static_cast<char>(c);
        m_state = after(m_state, c);
    }
    return count;
}

bool SmtpDataReader::skip(std::size_t limit)
{
    for (std::size_t used = 0; used < limit && m_state != DATA_END; ++used) {
        const int c = m_stream.get();
        if (c < 0) {
            m_eof = true;
            return false;
        }
        switch (m_state) {
        case DATA_LINE_START:
            m_state = c == '.' ? DATA_DOT : after(m_state, c);
            break;
        case DATA_DOT:
            m_state = c == '\r' ? DATA_DOT_CR : after(m_state, c);
            break;
        case DATA_DOT_CR:
            // The CR held back counts as content before this byte.
            m_state = c == '\n' ? DATA_END : after(DATA_CR, c);
            break;
        default:
            m_state = after(m_state, c);
            break;
        }
    }
    return m_state == DATA_END;
}

} // namespace smtp
} // namespace tamrix

/*
 * Implements the DATA encoder as a byte scanner: write walks each block, turning every line end
 * into CR LF through lineEnd and sending the text between line ends in one put call. m_heldCr and
 * m_lineStart carry the state across blocks, and endLine and passThrough settle it at boundaries.
 */
#include "libsmtp/SmtpDataEncoder.h"

#include "libio/OutputShims.h"
#include "libio/OutputStream.h"

namespace tamrix {
namespace smtp {

SmtpDataEncoder::SmtpDataEncoder(io::OutputStream& out)
    : m_out(out), m_lineStart(true), m_heldCr(false), m_counted(0)
{
}

void SmtpDataEncoder::restart()
{
    m_lineStart = true;
    m_heldCr = false;
    m_counted = 0;
}

void SmtpDataEncoder::put(const char* data, std::size_t size)
{
    m_out << io::output_shims::bytes(data, size);
}

std::uint64_t SmtpDataEncoder::lineEnd()
{
    put("\r\n", 2);
    m_lineStart = true;
    m_counted += 2;
    return 2;
}

std::uint64_t SmtpDataEncoder::write(const void* data, std::size_t size)
{
    const std::uint64_t before = m_counted;
    const char* p = static_cast<const char*>(data);
    const char* const end = p + size;
    while (p < end) {
        // A CR from the previous byte or block always becomes a line end; a following LF is then
        // swallowed, so CR LF yields one CR LF, not two.
        if (m_heldCr) {
            m_heldCr = false;
            lineEnd();
            if (*p == '\n') {
                ++p;
                continue;
            }
        }
        if (*p == '\r') {
            m_heldCr = true;
            ++p;
            continue;
        }
        if (*p == '\n') {
            lineEnd();
            ++p;
            continue;
        }
        // Only a line's first byte is checked: "..a" at a line start leaves as "...a".
        if (m_lineStart && *p == '.')
            put(".", 1);
        // The rest of the line in one piece.
        const char* run = p;
        while (run < end && *run != '\r' && *run != '\n')
            ++run;
        put(p, static_cast<std::size_t>(run - p));
        m_counted += static_cast<std::uint64_t>(run - p);
        m_lineStart = false;
        p = run;
    }
    return m_counted - before;
}

std::uint64_t SmtpDataEncoder::endLine()
{
    if (m_heldCr) {
        m_heldCr = false;
        return lineEnd();
    }
    if (!m_lineStart)
        return lineEnd();
    return 0;
}

void SmtpDataEncoder::passThrough(const void* data, std::size_t size)
{
    if (size == 0)
        return;
    if (m_heldCr) {
        m_heldCr = false;
        lineEnd();
    }
    put(static_cast<const char*>(data), size);
    // size is nonzero here, so the last byte decides the line-start state; bytes passed through
    // are not added to m_counted.
    m_lineStart = static_cast<const char*>(data)[size - 1] == '\n';
}

} // namespace smtp
} // namespace tamrix

// Turns message text into the wire form of the SMTP DATA phase as it
// streams by, in blocks of any size: every line end (CR LF, a bare LF or a
// bare CR) goes out as CR LF, and a "." at the start of a line is doubled.
// A line start is any byte after a line end of either kind, so stored text
// such as LF "." LF leaves as CR LF ".." CR LF and can never end the data
// early. A CR at the end of one block is held until the next byte shows
// whether it begins CR LF. Given the output stream of the connection;
// writes into it without flushing. counted() is the number of bytes sent,
// doubled dots not included. Stream failures pass through; the encoder's
// state is then unknown and the connection is to be dropped.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrix {
namespace io {
class OutputStream;
}

namespace smtp {

class SmtpDataEncoder {
public:
    explicit SmtpDataEncoder(io::OutputStream& out);

    // A new message: at a line start, nothing held, nothing counted.
    void restart();

    // Encodes the bytes; returns the bytes counted for them (a CR held
    // back is counted when it is resolved).
    std::uint64_t write(const void* data, std::size_t size);
    // Ends a line left open (a held CR included) with CR LF; returns the
    // bytes counted (0 or 2).
    std::uint64_t endLine();
    // Bytes that were written unencoded; the next byte is at a line start
    // when the last one was an LF.
    void passThrough(const void* data, std::size_t size);

    bool atLineStart() const { return m_lineStart && !m_heldCr; }
    std::uint64_t counted() const { return m_counted; }

private:
    void put(const char* data, std::size_t size);
    std::uint64_t lineEnd();

    io::OutputStream& m_out;
    bool m_lineStart;
    bool m_heldCr;
    std::uint64_t m_counted;
};

} // namespace smtp
} // namespace tamrix

// The reader of the message a client sends after an accepted DATA: it takes
// the dot off every line that starts with one (dot-unstuffing) and finds the
// end of the data. Lines end at CR LF alone, and only CR LF "." CR LF ends
// the data (the start of the data counts as following a CR LF); a bare LF
// or a lone CR is content and is passed on as sent, so none of the
// smuggling sequences (LF "." LF, LF "." CR LF, CR "." CR, ...) ends a
// message early for this server while another one would read on. Given the
// session's input stream; produces the message bytes in pieces of at most
// the caller's size, without the end-of-data line. read() throws
// io::IoException "Premature EOF" when the input ends first; skip() reports
// that through eof().
#pragma once

#include <cstddef>

namespace tamrix {
namespace io {
class InputStream;
}

namespace smtp {

class SmtpDataReader {
public:
    enum State {
        DATA_LINE_START = 0, // after CR LF, or at the start of the data
        DATA_DOT = 1,        // a line began with a dot, which was dropped
        DATA_TEXT = 2,       // inside a line
        DATA_END = 3,        // the end-of-data line was read
        DATA_CR = 4,         // a CR inside a line, kept
        DATA_DOT_CR = 5      // a line of a dot, then CR: held back until the next byte
    };

    explicit SmtpDataReader(io::InputStream& stream);

    // Reads message bytes into the buffer until it holds capacity bytes or
    // the data has ended; returns their number (0 when the data ends at
    // once). Reads nothing once the data has ended.
    std::size_t read(char* buffer, std::size_t capacity);
    // Consumes at most limit input bytes of the message without keeping
    // them; true when the data has ended. False when the limit was used up
    // or the input ended (then eof() is true).
    bool skip(std::size_t limit);

    State state() const { return m_state; }
    bool ended() const { return m_state == DATA_END; }
    bool eof() const { return m_eof; }

private:
    io::InputStream& m_stream;
    State m_state;
    bool m_eof;
};

} // namespace smtp
} // namespace tamrix

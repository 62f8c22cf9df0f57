// One SMTP reply: a code of 100 to 599, its text lines and the bindings that
// fill the %(name) placeholders of those lines. Given a code and a text (or
// lines) by the server side, or read from a server by the client side;
// produces the multi-line wire form ("250-first" / "250 second"), the filled
// message text and the reply class. setReply() with a code outside 100..599
// throws debug::Exception "Invalid smtp response code" and changes nothing.
//
// Lines set by setReply() are templates; lines read from a server are kept
// literally (a "%" in them neither expands nor throws). A reply read is
// complete only at the line end (CR LF, LF, or a CR that another byte
// follows) of a line whose code is followed by a blank or by that line end;
// the input ending anywhere before is io::IoException "Premature EOF" (a
// lost connection, not a parse failure), whatever was read of the reply.
// Reading is bounded: a line longer than MAX_LINE_LENGTH bytes or a reply
// of more than MAX_LINES lines is io::SizeExceeded (an io::ParseFailed).
// Every reader failure leaves the response unchanged, except a code outside
// 100..599 at the end of a complete reply, which leaves a new response
// (250 "OK").
#pragma once

#include "libbase/Bindings.h"
#include "libio/OutputShim.h"

#include <cstddef>
#include <list>
#include <string>

namespace tamrix {
namespace io {
class InputStream;
class OutputStream;
} // namespace io

namespace smtp {

class SmtpResponse {
public:
    // The reply class: code / 100 - 1.
    enum Type {
        PositivePreliminary = 0,
        PositiveCompletion = 1,
        PositiveIntermediate = 2,
        TransientNegative = 3,
        PermanentNegative = 4
    };

    // Reading bounds: bytes of one reply line without its line end (code,
    // separator and text), and lines of one reply.
    static constexpr std::size_t MAX_LINE_LENGTH = 4096;
    static constexpr std::size_t MAX_LINES = 100;

    // 250 "OK", no bindings.
    SmtpResponse();

    Type type() const { return static_cast<Type>(m_code / 100 - 1); }
    unsigned int code() const { return m_code; }
    const std::list<std::string>& lines() const { return m_lines; }
    base::Bindings& bindings() { return m_bindings; }
    const base::Bindings& bindings() const { return m_bindings; }
    // True for a reply read from a server: its lines are text, not templates.
    bool literal() const { return m_literal; }

    void swap(SmtpResponse& other);
    // Back to a new response.
    void clear();

    // Every CR and LF is removed from the lines; the bindings stay.
    void setReply(unsigned int code, const std::list<std::string>& lines);
    // The text is cut into lines at every LF; CRs are dropped.
    void setReply(unsigned int code, const std::string& text);

    // The lines joined with CR LF and filled from the bindings.
    std::string message() const;

private:
    friend io::OutputStream& operator<<(io::OutputStream& stream, const SmtpResponse& response);
    friend io::InputStream& operator>>(io::InputStream& stream, SmtpResponse& response);

    std::string fill(const std::string& text) const;
    void read(io::InputStream& stream);

    unsigned int m_code;
    std::list<std::string> m_lines;
    base::Bindings m_bindings;
    bool m_literal;
};

inline void swap(SmtpResponse& a, SmtpResponse& b)
{
    a.swap(b);
}

// Writes the reply, one "<code>-<text>" line per line and "<code> <text>"
// for the last, each ended by CR LF, then flushes the stream.
io::OutputStream& operator<<(io::OutputStream& stream, const SmtpResponse& response);
// Reads one reply.
io::InputStream& operator>>(io::InputStream& stream, SmtpResponse& response);

// Ends a command line: CR LF, then a flush of the stream.
class smtp_endl : public io::output_shim {
public:
    ~smtp_endl() override;
    void print(io::OutputStream& stream) const override;
};

} // namespace smtp
} // namespace tamrix

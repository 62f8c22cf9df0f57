/*
 * Scans a double-quoted string byte by byte into the target, turning the escapes into their
 * characters and joining lines that end in a backslash.
 */
#include "libconfig/QuotedString.h"

#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

namespace {

[[noreturn]] void prematureEof()
{
    throw io::ParseFailed("Premature EOF", __FILE__, __LINE__);
}

} // namespace

void quoted_string::parse(io::InputStream& stream) const
{
    m_target.clear();
    if (stream.peek() != '"')
        throw io::MatchFailed("Quote", __FILE__, __LINE__);
    stream.get();
    for (;;) {
        int c = stream.peek();
        // The line break stays unread, so the failure names the string's line.
        if (c == '\r' || c == '\n')
            throw io::ParseFailed("String not terminated", __FILE__, __LINE__);
        stream.get();
        switch (c) {
        case -1:
            prematureEof();
        // The closing quote is consumed and the text ends there.
        case '"':
            return;
        case '\\':
            c = stream.get();
            switch (c) {
            case -1:
                prematureEof();
            case '"':
            case '\\':
                m_target += static_cast<char>(c);
                break;
            case 'n':
                m_target += '\n';
                break;
            case 'r':
                m_target += '\r';
                break;
            case 't':
                m_target += '\t';
                break;
            // Backslash followed by CR: further CRs are skipped and an LF must follow, so
            // "\\\r\r\n" continues the line while "\\\rx" fails with Missing EOL.
            case '\r':
                do
                    c = stream.get();
                while (c == '\r');
                if (c == -1)
                    prematureEof();
                if (c != '\n')
                    throw io::ParseFailed("Missing EOL", __FILE__, __LINE__);
                [[fallthrough]]; // a line continuation
            case '\n':
                // Blanks and tabs opening the continued line are dropped, so "ab\\", a newline and
                // "   cd" give "abcd".
                for (c = stream.peek(); c == ' ' || c == '\t'; c = stream.peek())
                    stream.get();
                break;
            default:
                // Any other escaped byte, such as "\\x", is refused rather than kept.
                throw io::ParseFailed("Invalid escape sequence", __FILE__, __LINE__);
            }
            break;
        default:
            m_target += static_cast<char>(c);
        }
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix

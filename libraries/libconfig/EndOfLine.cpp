#include "libconfig/EndOfLine.h"

#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

const end_of_line eol;

namespace {

void skipBlanks(io::InputStream& stream)
{
    for (int c = stream.peek(); c == ' ' || c == '\t'; c = stream.peek())
        stream.get();
}

// One line end after optional blanks and a comment. 1: a line feed was read;
// 0: the end of input; -1: something else stands there (consumed up to the
// offending character).
int lineEnd(io::InputStream& stream)
{
    skipBlanks(stream);
    int c = stream.peek();
    if (c == -1)
        return 0;
    if (c == '#') {
        for (c = stream.peek(); c != -1 && c != '\r' && c != '\n'; c = stream.peek())
            stream.get();
        if (c == -1)
            return 0;
    }
    while (c == '\r') {
        stream.get();
        c = stream.peek();
    }
    if (c != '\n')
        return -1;
    stream.get();
    return 1;
}

} // namespace

void end_of_line::parse(io::InputStream& stream) const
{
    int result = lineEnd(stream);
    if (result < 0)
        throw io::MatchFailed("newline", __FILE__, __LINE__);
    while (result > 0) {
        const std::int64_t start = stream.tell();
        result = lineEnd(stream);
        if (result < 0) {
            // A line with content: its leading blanks stay unread. Only those
            // can stand between the start and here unless a comment ended in
            // a stray carriage return, which is no line end at all.
            try {
                stream.rewind(start);
            } catch (const io::RewindFailed&) {
                throw io::MatchFailed("newline", __FILE__, __LINE__);
            }
        }
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix

/*
 * Parses the values of the file, console and error log lines into log configs. All three share one
 * reader for the optional timestamp part.
 */
#include "libconfig/Filelog.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libconfig/Committed.h"
#include "libconfig/Logrange.h"
#include "libconfig/QuotedPath.h"
#include "libconfig/QuotedString.h"
#include "libconfig/Whitespace.h"

namespace tamrix {
namespace config {
namespace input_shims {

namespace shims = io::input_shims;

// The blanks and the word are tried together. On a mismatch the stream rewinds to before the
// blanks, so the line end can follow. Once the word is read, the format is committed.
void filelog::readTimestamp(io::InputStream& stream, std::string& format)
{
    const std::int64_t start = stream.tell();
    try {
        stream >> ws >> shims::caseliteral("timestamp");
    } catch (const io::MatchFailed&) {
        stream.rewind(start);
        return;
    }
    committed([&] { stream >> ws >> quoted_string(format); });
}

void filelog::parse(io::InputStream& stream) const
{
    committed([&] {
        io::Path path;
        stream >> logrange(m_target.range) >> ws >> quoted_path(path);
        m_target.path = path.toString();
        readTimestamp(stream, m_target.timestampFormat);
    });
}

void consolelog::parse(io::InputStream& stream) const
{
    committed([&] {
        stream >> logrange(m_target.range);
        filelog::readTimestamp(stream, m_target.timestampFormat);
        // Set only after the whole value has been read, so a failed line leaves the path as it
        // was.
        m_target.path = "/dev/console";
    });
}

void errorlog::parse(io::InputStream& stream) const
{
    committed([&] {
        stream >> logrange(m_target.range);
        filelog::readTimestamp(stream, m_target.timestampFormat);
    });
}

} // namespace input_shims
} // namespace config
} // namespace tamrix

/*
 * Writes each log line to descriptor 2. The whole line is formatted into a string first, then
 * pushed out in a write loop.
 */
#include "liblog/posix/Error.h"

#include "libbase/DateTime.h"
#include "libbase/Timestamp.h"
#include "libbase/Timezone.h"
#include "libio/StringStream.h"
#include "liblog/Config.h"
#include "liblog/Shims.h"

#include <unistd.h>

namespace tamrix {
namespace log {

Error::Error(const ErrorConfig& config) : Sink(config), m_config(config)
{
    if (m_config.timestampFormat.empty())
        m_config.timestampFormat = DEFAULT_TIMESTAMP_FORMAT;
}

Error::~Error() = default;

void Error::check() {}

void Error::write(levels::Level level, const std::string& text)
{
    // The clock is read for each message, in local time.
    const base::DateTime now =
        base::Timestamp::now().toDateTime(base::Timezone(base::Timezone::LOCAL));
    io::StringStream line;
    line.stream() << shims::message(now, m_config.timestampFormat, level, text);
    const std::string& bytes = line.str();

    std::string::size_type done = 0;
    // A short write continues from done; for example, 40 of 60 bytes written leaves 20 for the
    // next call.
    while (done < bytes.size()) {
        const ssize_t written = ::write(2, bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return;
        done += static_cast<std::string::size_type>(written);
    }
}

} // namespace log
} // namespace tamrix

/*
 * Builds a SinkSet from a Config by computing its covering range first, then creating the sinks. A
 * creation failure is retried leniently, so the error can still be logged before it is rethrown.
 */
#include "liblog/SinkSet.h"

#include "libdebug/Exception.h"
#include "liblog/Config.h"
#include "liblog/File.h"
#include "liblog/SinkConfig.h"
#include "liblog/posix/Error.h"
#include "liblog/posix/Syslog.h"

#include <algorithm>

namespace tamrix {
namespace log {

namespace {

// Widens [from, to] over every record; while any is still false, the first record sets both ends.
template <class Records>
void cover(const Records& records, bool& any, int& from, int& to)
{
    for (const auto& record : records) {
        from = any ? std::min<int>(from, record.range.from) : record.range.from;
        to = any ? std::max<int>(to, record.range.to) : record.range.to;
        any = true;
    }
}

Range setRange(const Config& config)
{
    bool any = false;
    int from = 0;
    int to = 0;
    cover(config.files, any, from, to);
    cover(config.errors, any, from, to);
    cover(config.syslogs, any, from, to);
    if (!any)
        return Range::EMPTY;
    from = std::max<int>(from, config.range.from);
    to = std::min<int>(to, config.range.to);
    return Range(static_cast<levels::Level>(from), static_cast<levels::Level>(to));
}

// Copies the record so the Config stays as given; only an empty format takes the Config-wide one.
template <class Record>
Record withFormat(const Record& record, const std::string& format)
{
    Record copy(record);
    if (copy.timestampFormat.empty())
        copy.timestampFormat = format;
    return copy;
}

template <class T, class Record>
void add(std::vector<base::SharedPtr<Sink>>& sinks, const Record& record, bool ignoreErrors)
{
    try {
        sinks.push_back(base::make_shared<T>(record));
    } catch (...) {
        if (!ignoreErrors)
            throw;
    }
}

} // namespace

// On failure the set is rebuilt without the failing sinks, so the error reaches those that work,
// and then the exception goes on.
SinkSet::SinkSet(const Config& config) : Sink(SinkConfig(setRange(config)))
{
    try {
        init(config, false);
    } catch (...) {
        init(config, true);
        log(levels::ERROR, "Log creation failed: " + debug::what());
        throw;
    }
}

SinkSet::~SinkSet() = default;

void SinkSet::init(const Config& config, bool ignoreErrors)
{
    // Cleared first, so a second call never keeps sinks from the first.
    m_sinks.clear();
    for (const FileConfig& file : config.files)
        add<File>(m_sinks, withFormat(file, config.timestampFormat), ignoreErrors);
    for (const ErrorConfig& error : config.errors)
        add<Error>(m_sinks, withFormat(error, config.timestampFormat), ignoreErrors);
    for (const SyslogConfig& syslog : config.syslogs)
        add<Syslog>(m_sinks, syslog, ignoreErrors);
}

void SinkSet::check()
{
    for (const base::SharedPtr<Sink>& sink : m_sinks) {
        try {
            sink->check();
        } catch (...) {
            log(levels::ERROR, "Log access failed: " + debug::what());
            throw;
        }
    }
}

void SinkSet::write(levels::Level level, const std::string& text)
{
    for (const base::SharedPtr<Sink>& sink : m_sinks)
        sink->log(level, text);
}

} // namespace log
} // namespace tamrix

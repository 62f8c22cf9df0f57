/*
 * The default constructor sets range ALL and the default timestamp format; each other constructor
 * delegates to it and adds its single sink.
 */
#include "liblog/Config.h"

namespace tamrix {
namespace log {

Config::Config() : range(Range::ALL), timestampFormat(DEFAULT_TIMESTAMP_FORMAT) {}

Config::Config(const SyslogConfig& syslog) : Config()
{
    syslogs.push_back(syslog);
}

Config::Config(const ErrorConfig& error) : Config()
{
    errors.push_back(error);
}

Config::Config(const FileConfig& file) : Config()
{
    files.push_back(file);
}

} // namespace log
} // namespace tamrix

// The argument grammars of the logging options: a log range (as in the
// configuration file) and, for a file sink, ":" and the file name (the rest
// of the text, colons included); for syslog optionally ":" and a facility
// name (the rest of the text, "unknown syslog facility: <name>" when it is
// none); the console sink's file name is "/dev/console". Mismatches are
// io::MatchFailed ("log level", ":").
#pragma once

#include "libio/InputShim.h"
#include "liblog/ErrorConfig.h"
#include "liblog/FileConfig.h"
#include "liblog/SyslogConfig.h"

namespace tamrix {
namespace config {
namespace options {

class errorlog_option : public io::input_shim {
public:
    explicit errorlog_option(log::ErrorConfig& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    log::ErrorConfig& m_target;
};

class consolelog_option : public io::input_shim {
public:
    explicit consolelog_option(log::FileConfig& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    log::FileConfig& m_target;
};

class systemlog_option : public io::input_shim {
public:
    explicit systemlog_option(log::SyslogConfig& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    log::SyslogConfig& m_target;
};

class filelog_option : public io::input_shim {
public:
    explicit filelog_option(log::FileConfig& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    log::FileConfig& m_target;
};

} // namespace options
} // namespace config
} // namespace tamrix

// The sink that writes to the system log (syslog(3)) under its configured
// program name (ident) and facility, at the priority that mirrors the level
// (DEBUG 7 to EMERGENCY 0), without timestamp or level of its own: the
// system log adds time and host. The system log is opened before every
// message, so sinks with different idents or facilities in one process
// each write under their own; two of them writing at the same moment from
// different threads may still swap ident or facility. An unknown facility
// or level is an assertion failure. Destruction closes the system-log
// connection unless bit 0 of keepOpen is set.
#pragma once

#include "liblog/Sink.h"
#include "liblog/SyslogConfig.h"

#include <string>

namespace tamrix {
namespace log {

class Syslog : public Sink {
public:
    explicit Syslog(const SyslogConfig& config);
    // Defaults with this ident.
    explicit Syslog(const std::string& ident);
    ~Syslog() override;

    Syslog(const Syslog&) = delete;
    Syslog& operator=(const Syslog&) = delete;

    // Nothing to verify: the system log takes what it can.
    void check() override;
    void write(levels::Level level, const std::string& text) override;

private:
    SyslogConfig m_config;
    // openlog() keeps this pointer, not a copy of the text.
    char* m_ident;
};

} // namespace log
} // namespace tamrix

// The sink that writes to the system log (syslog(3)) under its configured
// program name (ident) and facility, at the priority that mirrors the level
// (DEBUG 7 to EMERGENCY 0), without timestamp or level of its own: the
// system log adds time and host. The system log is opened before every
// message, one message at a time in the process, so sinks with different
// idents or facilities each write under their own. An unknown facility or
// level is an assertion failure. Destruction closes the system-log
// connection unless bit 0 of keepOpen is set; an ident the connection
// still points at is kept alive until another one replaces it.
#pragma once

#include "libbase/SharedPtr.h"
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
    // openlog() keeps a pointer to this text, not a copy of it.
    base::SharedPtr<const std::string> m_ident;
};

} // namespace log
} // namespace tamrix

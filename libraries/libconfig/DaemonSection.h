// The daemon start settings inside a section of the caller's name:
// "changeroot", "workingdirectory" and "pidfile" (quoted paths), "userid"
// (user and group) and "daemonize" (a switch) fill the DaemonConfig given;
// the last line of a keyword wins. Errors carry the keyword ("Pidfile:
// whitespace expected"); other keywords and any nested block are refused by
// the section base.
#pragma once

#include "libio/InputShim.h"
#include "libconfig/SectionShim.h"
#include "libutil/DaemonConfig.h"
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class daemon_section : public section_shim {
public:
    daemon_section(util::DaemonConfig& config, const std::string& name);
    ~daemon_section() override;

    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    util::DaemonConfig& m_config;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix

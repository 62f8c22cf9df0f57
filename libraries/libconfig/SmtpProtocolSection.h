// The protocol keywords of an SMTP server section: time-outs, limits, the
// server's host name, ESMTP extension switches, TLS on connect, and the
// <messages> block of reply texts. Given the protocol settings to fill and
// the section name; a section deriving from this one tries its own keywords
// first and hands the rest on here. Errors carry the keyword's name
// ("DataTimeout: ..."); unknown keywords and blocks fail as in section_shim.
#pragma once

#include "libconfig/SectionShim.h"
#include "libsmtp/SmtpProtocolConfig.h"

#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class smtp_protocol_section : public section_shim {
public:
    smtp_protocol_section(smtp::SmtpProtocolConfig& config, const std::string& name);
    ~smtp_protocol_section() override;

    void parseSubsection(const std::string& name, io::InputStream& stream) const override;
    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    smtp::SmtpProtocolConfig& m_config;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix

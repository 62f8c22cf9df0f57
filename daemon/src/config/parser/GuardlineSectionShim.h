// The <guardline> section: "enable" (boolean) puts the admission check into
// the inbound chain; every other keyword belongs to the admission client's
// settings (servers, broadcast discovery, time-outs). Value errors carry
// the keyword's name; unknown keywords and subsections fail as in
// section_shim.
#pragma once

#include "libconfig/GuardlineSection.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {
struct SmtpInConfig;
}
namespace config {
namespace parser {

class guardline_section_shim : public tamrix::config::input_shims::guardline_section {
public:
    explicit guardline_section_shim(smtpin::SmtpInConfig& config);
    ~guardline_section_shim() override;

    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    smtpin::SmtpInConfig& m_config;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix

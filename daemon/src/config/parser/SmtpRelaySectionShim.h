// The <smtprelay> section: its own lines configure the relay pool
// "DEFAULT" (made with its defaults when the section element is built, so
// the pool exists after any file) with the pool keywords of
// smtp_relay_pool_shim, plus "autoxforward" and "autoxclient" (booleans
// of the outbound settings). Each <pool> subsection starts from the
// defaults and replaces the pool of its name whole, "DEFAULT" included;
// a pool without "name" or "default" is ParseFailed "Pool name or
// 'Default' expected". Pool names are compared exactly ("default" is not
// "DEFAULT").
#pragma once

#include "libconfig/SmtpRelaySection.h"

namespace tamrix {
namespace sorvane {
namespace smtpout {
struct SmtpOutConfig;
struct SmtpOutPoolConfig;
}
namespace config {
namespace parser {

class smtp_relay_section_shim : public tamrix::config::input_shims::smtp_relay_section {
public:
    explicit smtp_relay_section_shim(smtpout::SmtpOutConfig& config);
    ~smtp_relay_section_shim() override;

    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;
    void parseSubsection(const std::string& name, io::InputStream& stream) const override;

private:
    smtp_relay_section_shim(smtpout::SmtpOutConfig& config, smtpout::SmtpOutPoolConfig& defaultPool);

    smtpout::SmtpOutConfig& m_config;
    smtpout::SmtpOutPoolConfig& m_default;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix

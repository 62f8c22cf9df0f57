// The reader of the <nofilter> subsection into the settings by which a
// mail counts as local: "enable" (boolean); "network" (an address of
// either version with a prefix length) adds a local network and the
// client-address check; "maxreceivedheaders" (32-bit number) and
// "receivedheaderregex" (a /regular expression/) set their value and add
// the Received-header check. Anything else fails as in section_shim;
// value errors carry the keyword's name.
#pragma once

#include "libconfig/SectionShim.h"

namespace tamrix {
namespace sdkpp {

struct NofilterConfig;

class nofilter_section_shim : public config::input_shims::section_shim {
public:
    explicit nofilter_section_shim(NofilterConfig& config);
    ~nofilter_section_shim() override;

    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    NofilterConfig& m_config;
};

} // namespace sdkpp
} // namespace tamrix

// The <velocitor> section: "query" lines (a query kind and a boolean) set or
// clear the kind's bit in the set of questions the velocitor service
// answers; every other keyword and the <setup> block belong to the client
// pool's settings (servers, connections, data time-out, setup pairs). An
// unknown kind fails with "Query: Velocitor query type"; unknown keywords
// and subsections fail as in section_shim.
#pragma once

#include "libconfig/VelocitorSection.h"

namespace tamrix {
namespace sorvane {
namespace config {

class Config;

namespace parser {

class velocitor_section_shim : public tamrix::config::input_shims::velocitor_section {
public:
    explicit velocitor_section_shim(Config& config);
    ~velocitor_section_shim() override;

    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    Config& m_config;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix

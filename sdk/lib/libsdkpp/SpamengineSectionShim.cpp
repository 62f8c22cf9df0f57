#include "libsdkpp/SpamengineSectionShim.h"

#include "libconfig/Boolean.h"
#include "libconfig/PriorityServer.h"
#include "libconfig/QuotedString.h"
#include "libconfig/SpamEngineValues.h"
#include "libconfig/ValueLine.h"
#include "libio/InputStream.h"
#include "libnet/HostPort.h"
#include "libsdkpp/AntivirSectionShim.h"
#include "libsdkpp/Config.h"
#include "libsdkpp/SplitExtensions.h"

namespace tamrix {
namespace sdkpp {

namespace cfg = config::input_shims;

spamengine_section_shim::spamengine_section_shim(Config& config) : section_shim("spamengine"), m_config(config) {}

spamengine_section_shim::~spamengine_section_shim() = default;

void spamengine_section_shim::parseSubsection(const std::string& name, io::InputStream& stream) const
{
    if (name != "antivir")
        return section_shim::parseSubsection(name, stream);
    stream >> antivir_section_shim(m_config);
}

void spamengine_section_shim::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    if (keyword == "server") {
        // The configuration starts without servers, so the file's lines add
        // to each other; the command line's servers replace them later.
        std::string host;
        unsigned short port = 0;
        std::uint32_t priority = 0;
        stream >> cfg::value_line(cfg::priority_server(host, port, priority), "Server");
        m_config.addSvdb(net::HostPort(host, port == 0 ? DEFAULT_SERVER_PORT : port), priority);
    } else if (keyword == "enablegtube") {
        bool enable = false;
        stream >> cfg::value_line(cfg::boolean(enable), "EnableGtube");
        m_config.setEnableGtube(enable);
    } else if (keyword == "socksproxy") {
        std::string host;
        unsigned short port = 0;
        std::string user;
        std::string password;
        stream >> cfg::value_line(cfg::socksproxy(host, port, user, password), "SocksProxy");
        m_config.setSocksProxy(net::HostPort(host, port));
        if (!user.empty() || !password.empty())
            m_config.setSocksProxyCredentials(user, password);
    } else if (keyword == "dangerousextensions") {
        std::string text;
        stream >> cfg::value_line(cfg::quoted_string(text), "DangerousExtensions");
        m_config.setDangerousExtensions(splitExtensions(text));
    } else {
        section_shim::parseCommand(keyword, stream);
    }
}

} // namespace sdkpp
} // namespace tamrix

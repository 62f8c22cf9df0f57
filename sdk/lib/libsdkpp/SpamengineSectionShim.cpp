/*
 * Parses the spamengine section one keyword at a time; each command reads its value line through
 * an input shim and stores the result into the shared Config at once. The antivir subsection is
 * handed to its own shim over the same Config. Unknown keywords and subsections fall through to
 * section_shim. Server lines accumulate through addSvdb rather than replacing each other.
 */
#include "libsdkpp/SpamengineSectionShim.h"

#include "libbase/Convert.h"
#include "libconfig/Boolean.h"
#include "libconfig/Keyword.h"
#include "libconfig/PriorityServer.h"
#include "libconfig/QuotedString.h"
#include "libconfig/SpamEngineValues.h"
#include "libconfig/ValueLine.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libnet/HostPort.h"
#include "libsdkpp/AntivirSectionShim.h"
#include "libsdkpp/Config.h"
#include "libsdkpp/SplitExtensions.h"

namespace tamrix {
namespace sdkpp {

namespace cfg = config::input_shims;

namespace {

// The mailing id key's text: exactly this many hexadecimal digits.
constexpr std::size_t MAILING_ID_KEY_DIGITS = 8;

// Checks the length and the digit set before converting, so a short or overlong text never reaches
// strtoi: "0000abcd" gives 43981, while "abcd" or "0000abcdx" throw ParseFailed.
std::uint32_t mailingIdKeyFrom(const std::string& text)
{
    if (text.size() != MAILING_ID_KEY_DIGITS || text.find_first_not_of("0123456789abcdef") != std::string::npos)
        throw io::ParseFailed("MailingIdKey: 8 hexadecimal digits expected", __FILE__, __LINE__);
    return base::strtoi<std::uint32_t>(text, 16);
}

} // namespace

spamengine_section_shim::spamengine_section_shim(Config& config) : section_shim("spamengine"), m_config(config) {}

spamengine_section_shim::~spamengine_section_shim() = default;

void spamengine_section_shim::parseSubsection(const std::string& name, io::InputStream& stream) const
{
    // Only antivir is known here; other names keep section_shim's handling.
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
        // A port of 0, or none, becomes DEFAULT_SERVER_PORT (55555), so a server line never hands
        // port 0 to addSvdb.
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
        // With neither a user nor a password the proxy stays without credentials; with only one of
        // them, the other is passed empty.
        if (!user.empty() || !password.empty())
            m_config.setSocksProxyCredentials(user, password);
    } else if (keyword == "clientidentity") {
        std::string identity;
        stream >> cfg::value_line(cfg::quoted_string(identity), "ClientIdentity");
        m_config.setSvdbClientIdentity(identity);
    } else if (keyword == "mailingidkey") {
        // A keyword is read in lower case, so upper-case digits are taken too.
        std::string text;
        stream >> cfg::value_line(cfg::keyword(text), "MailingIdKey");
        // The conversion runs after the value line is read, so a key of the wrong form fails as
        // ParseFailed stating the eight-digit rule.
        m_config.setMailingIdKey(mailingIdKeyFrom(text));
    } else if (keyword == "dangerousextensions") {
        std::string text;
        stream >> cfg::value_line(cfg::quoted_string(text), "DangerousExtensions");
        m_config.setDangerousExtensions(splitExtensions(text));
    } else {
        // Unknown keywords fail in whatever way the base class decides.
        section_shim::parseCommand(keyword, stream);
    }
}

} // namespace sdkpp
} // namespace tamrix

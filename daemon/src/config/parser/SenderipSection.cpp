/*
 * Parses a senderip block through readActionBlock, which passes each word it does not handle
 * itself to the lambda here. The lambda takes "source" lines and returns false for every other
 * word, so the action reader can report it. evaluate crosses the collected networks with the
 * parsed actions. For each action it adds one client entry per network per recipient the scope
 * yields, then records that action's pool once.
 */
#include "config/parser/SenderipSection.h"

#include "config/Config.h"
#include "libconfig/EndOfLine.h"
#include "libconfig/IpMask.h"
#include "libconfig/ValueLine.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libnet/IpAddress.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace cfg = tamrix::config::input_shims;
namespace shims = io::input_shims;

void SenderipSection::parse(io::InputStream& stream, const tamrix::config::input_shims::open_section& open)
{
    readActionBlock(stream, actions, open, "</SenderIp>", [&](const std::string& word) {
        if (word != "source")
            return false;
        net::Netmask network;
        const cfg::ip_mask value(network, cfg::BOTH_IP_VERSIONS);
        // A blank, then the mask. The read is committed, so a malformed network is a hard error
        // labelled Source.
        stream >> shims::verbose(shims::commit(shims::sequential(cfg::ws, value)), "Source");
        // Refused before the line end, so that the error names its line.
        if (network.bits() == 0 || network.covers(net::IpAddress::ANY))
            throw io::ParseFailed("Non-match-all mask/address", __FILE__, __LINE__);
        stream >> shims::verbose(shims::commit(cfg::eol), "Source");
        // sources is a std::set, so a repeated network is kept once.
        sources.insert(network);
        return true;
    });
}

void SenderipSection::evaluate(Config& config, const RecipientScope& scope) const
{
    policy::MailActionConfig& store = config.policy.mailActions;
    for (const sorvane::policy::MailAction& action : actions) {
        // For example, 2 actions and 3 networks make 6 scope.apply calls. With no networks nothing
        // is added, but recordPool still runs once per action.
        for (const net::Netmask& source : sources)
            scope.apply([&](const auto&... recipient) { store.addClient(action, source, recipient...); });
        recordPool(config, action);
    }
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix

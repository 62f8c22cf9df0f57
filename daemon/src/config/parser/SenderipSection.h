// A <senderip> block of the user settings: "source" networks (a repeated
// network counts once; a network holding 0.0.0.0 or matching everything is
// ParseFailed "Non-match-all mask/address") and mail-action lines, up to
// "</senderip>". evaluate() adds every action under every network for the
// recipient scope, and records the pools the actions name even without a
// network.
#pragma once

#include "libconfig/OpenSection.h"
#include "config/parser/UserSettingsLines.h"
#include "libnet/Netmask.h"

#include <set>

namespace tamrix {
namespace sorvane {
namespace config {

class Config;

namespace parser {

struct SenderipSection {
    // open: the block, its opening tag line read.
    void parse(io::InputStream& stream, const tamrix::config::input_shims::open_section& open);
    void evaluate(Config& config, const RecipientScope& scope) const;

    std::set<net::Netmask> sources;
    MailActions actions;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix

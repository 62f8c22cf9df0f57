// Feeds a read <blacklists> block into the blacklist store. Given the
// collected record and the store; adds: the networks of top-level
// <senderips> blocks and the senders of top-level <mailfroms> blocks for
// every recipient; in each <recipient> block, every network and sender of
// its <senderips> and <mailfroms> blocks for each of its recipient addresses
// and each of its recipient domain patterns with their flags ("default" is
// the root under both flags, every recipient). A <recipient> block without
// recipients or without listed blocks adds nothing. Fails only when memory
// runs out.
#pragma once

#include "config/parser/BlacklistsSection.h"
#include "config/policy/BlacklistConfig.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void applyBlacklists(const BlacklistsSection& section, config::policy::BlacklistConfig& store);

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix

// A <mailfrom> block of the user settings: sender "address" and "domain"
// lines, <addresses> and <domains> lists, and mail-action lines, up to
// "</mailfrom>". evaluate() adds every action under every sender domain,
// then every sender address, for the recipient scope, and records the
// pools the actions name even without a sender.
#pragma once

#include "libconfig/OpenSection.h"
#include "config/parser/UserSettingsLines.h"

#include <list>

namespace tamrix {
namespace sorvane {
namespace config {

class Config;

namespace parser {

struct MailfromSection {
    // open: the block, its opening tag line read.
    void parse(io::InputStream& stream, const tamrix::config::input_shims::open_section& open);
    void evaluate(Config& config, const RecipientScope& scope) const;

    std::list<DomainPattern> domains;
    std::list<net::EmailAddress> addresses;
    MailActions actions;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix

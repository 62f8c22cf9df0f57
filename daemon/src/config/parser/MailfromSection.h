// A <mailfrom> block of the user settings: sender "address" and "domain"
// lines, <addresses> and <domains> lists, and mail-action lines, up to
// "</mailfrom>". evaluate() adds every action under every sender domain,
// then every sender address, for the recipient scope, and records the
// pools the actions name even without a sender.
#pragma once

#include "config/parser/UserSettingsLines.h"

#include <list>

namespace tamrix {
namespace sorvane {
namespace config {

class Config;

namespace parser {

struct MailfromSection {
    void parse(io::InputStream& stream);
    void evaluate(Config& config, const RecipientScope& scope) const;

    std::list<DomainPattern> domains;
    std::list<net::EmailAddress> addresses;
    MailActions actions;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix

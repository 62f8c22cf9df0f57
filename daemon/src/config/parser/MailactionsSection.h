// A <mailactions> block of the user settings: <senderip>, <mailfrom> and
// <mailtype> blocks, each tag alone on its line, up to "</mailactions>";
// any other keyword is ParseFailed "bad directive `<word>'". A second block
// of a recipient is merged into the first. evaluate() runs the senderip
// blocks, then the mailfrom blocks, then the mailtype blocks, each in file
// order.
#pragma once

#include "libconfig/OpenSection.h"
#include "config/parser/MailfromSection.h"
#include "config/parser/MailtypeSection.h"
#include "config/parser/SenderipSection.h"

#include <list>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

struct MailactionsSection {
    // open: the block, its opening tag line read.
    void parse(io::InputStream& stream, const tamrix::config::input_shims::open_section& open);
    void evaluate(Config& config, const RecipientScope& scope) const;

    std::list<SenderipSection> senderips;
    std::list<MailfromSection> mailfroms;
    std::list<MailtypeSection> mailtypes;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix

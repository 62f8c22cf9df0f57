// A <rejectafterfreezing> block of the user settings: mail-action lines up
// to "</rejectafterfreezing>", the actions that replace a rejection once a
// mail was frozen. evaluate() adds them in order for the recipient scope;
// they record no pools.
#pragma once

#include "libconfig/OpenSection.h"
#include "config/parser/UserSettingsLines.h"

namespace tamrix {
namespace sorvane {
namespace config {

class Config;

namespace parser {

struct RejectAfterFreezingSection {
    // open: the block, its opening tag line read.
    void parse(io::InputStream& stream, const tamrix::config::input_shims::open_section& open);
    void evaluate(Config& config, const RecipientScope& scope) const;

    MailActions actions;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix

// A <mailtype> block of the user settings: "category" lines (a mail type,
// major or major.minor) and mail-action lines, up to "</mailtype>".
// evaluate() adds every action under every category for the recipient
// scope, and records the pools the actions name even without a category.
#pragma once

#include "libconfig/OpenSection.h"
#include "config/parser/UserSettingsLines.h"
#include "libbase/MailType.h"

#include <list>

namespace tamrix {
namespace sorvane {
namespace config {

class Config;

namespace parser {

struct MailtypeSection {
    // open: the block, its opening tag line read.
    void parse(io::InputStream& stream, const tamrix::config::input_shims::open_section& open);
    void evaluate(Config& config, const RecipientScope& scope) const;

    std::list<base::MailType> categories;
    MailActions actions;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix

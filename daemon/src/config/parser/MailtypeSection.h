// A <mailtype> block of the user settings: "category" lines (a mail type,
// major or major.minor) and mail-action lines, up to "</mailtype>".
// evaluate() adds every action under every category for the recipient
// scope, and records the pools the actions name even without a category.
#pragma once

#include "config/parser/UserSettingsLines.h"
#include "libbase/MailType.h"

#include <list>

namespace tamrix {
namespace sorvane {
namespace config {

class Config;

namespace parser {

struct MailtypeSection {
    void parse(io::InputStream& stream);
    void evaluate(Config& config, const RecipientScope& scope) const;

    std::list<base::MailType> categories;
    MailActions actions;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
